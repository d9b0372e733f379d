#pragma once
// How the program's web views put their pages on the screen.
//
// In its compositing mode WebKit hands each frame of a page to the window
// in buffers of its own. Without a graphics card (a plain X server, a
// remote desktop) a view shown again (its tab chosen) or uncovered (a
// dialog, popup or tooltip above it closed) could stay blank or half-drawn
// until something else made the page draw again. Drawn the ordinary way,
// the page lives in the window's own backing and is drawn whenever the
// window system asks. The program's pages are documents: they lose nothing
// without compositing.
//
// WebKit takes the choice from the environment when it makes each view, so
// it is made once, first thing in main, while no other thread can read the
// environment. A choice the user made there stays.

void DrawWebPagesWithoutCompositing();
