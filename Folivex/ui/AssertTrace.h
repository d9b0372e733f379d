#pragma once
// The toolkit's own consistency checks stay on in the program, and a failed
// one showed a debug box with Stop and Continue: Stop ended the program with
// the user's unsaved work. A failed check is written to the trace log
// instead (level Unexpected, with the toolkit's file, line and function) and
// the program goes on, as it would without the checks.

// Replaces the toolkit's assertion handler for the rest of the process.
void InstallAssertTrace();

// The toolkit's log (a page script that throws, a picture it cannot read)
// showed its English "Warning"/"Error" boxes; its lines go to the trace log
// instead. Replaces the toolkit's log target for the rest of the process.
void InstallToolkitLogTrace();
