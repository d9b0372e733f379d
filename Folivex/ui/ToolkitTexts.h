#pragma once
// The toolkit's own windows speak Chinese whatever the desktop's language.
//
// Two catalogues hold their texts. The GTK widgets (the file chooser's
// buttons, places and columns) read the system's message catalogues in the
// languages the LANGUAGE list names, which the C.UTF-8 locale the program
// runs in leaves in force. The texts wxWidgets adds itself come from its own
// catalogue, which the toolkit loads only when asked: without it the file
// chooser answered a typed path that does not exist with "Error" / "Please
// choose an existing file.", and a save chooser asked in English whether to
// overwrite. Neither touches a C locale category: numbers and collation
// stay as the program set them.

// Names Simplified Chinese for the GTK widgets' texts. Before the toolkit
// starts, while the process has one thread (it sets an environment
// variable).
void ChooseChineseMessageCatalogues();

// Loads wxWidgets' own catalogue (Debian's wx3.2-i18n) for Simplified
// Chinese, once the toolkit runs. Returns false when it is not installed:
// those texts then stay English.
[[nodiscard]] bool InstallChineseToolkitTexts();
