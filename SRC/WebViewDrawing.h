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
// A page's scroll bars have a place of their own beside the page, as the
// library's list has (the toolkit's scrolled windows follow the same
// choice). Floating over the page, they fade in each time a
// view is shown again (a ribbon tab, a browser tab chosen) and out a while
// later, a frame at a time, and every frame redraws the main window around
// the view: seconds of a busy program after each page switch, with nothing
// for the user to see.
//
// WebKit takes both choices from the environment when it makes each view
// and its page's process, so they are made once, first thing in main,
// while no other thread can read the environment. A choice the user made
// there stays.

void ChooseWebViewDrawing();
