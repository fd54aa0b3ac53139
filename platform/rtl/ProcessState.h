#pragma once
// Process-wide state: every singleton of the platform and the libraries in one
// list, and one call that puts them back as a fresh process has them. Tests
// that need a clean process call ResetProcessState() (in SetUp or TearDown).
//
// Each unit registers its entry beside its state while the program starts (a
// TProcessStateEntry object), so the list holds exactly the units linked in.
// A reset runs the highest layer first, so what a layer owns goes before what
// it lives on (forms before the desktop that shows them); entries of one layer
// run in name order and must not depend on each other. Then the restarts run,
// lowest layer first (the application hooks itself into the fresh desktop).
//
// Entries (layer, name: what a reset does):
//   AppServices Application       the application object freed (its log,
//                                 timers and settings); restart: made afresh
//   Docking     Animator          made afresh: every animation stopped
//               DefaultDockElems  the default element set freed; the panels'
//                                 active-state hook forgotten (the desktop's
//                                 reset removes it)
//               ZOrderer          made afresh: no registered window
//   DockStyles  DockStyles        freed; made again on next use with the
//                                 built-in element set and styles
//               PaintBuffers      the buffers kept for buffered painting freed
//   Xml         DefaultNameTable  a fresh table; documents keep the one they hold
//   Menus       Menus             every menu closed, no key waiting to be eaten
//   Forms       Application       its forms and components freed, no main form,
//                                 title, OnException or event pump; restart:
//                                 Initialize (not terminated, its exception
//                                 handler in the fresh desktop)
//               ExceptionBox      the default message box for exceptions
//               Screen            no forms (freed), cursor crDefault
//   Vcl         Capture           no control holds the mouse capture
//               Dialogs           no dialog hook; the built-in dialog forms
//               Themes            "Windows" active, no style error hook
//   Win         Desktop           every window, class, timer, hook and message
//                                 gone; virtual clock at 10000; one monitor
//   Rtl         FormatSettings    the invariant settings
//               OSProfile         the neutral operating-system profile
//               SafeWriteFault    no rename made to fail
//
// Kept, being filled once at start-up, caches, or following live objects:
//   Rtl   class registry, type information, resources (start-up); open files
//         (their owners close them)
//   Gfx   the object handle table and stock objects (objects belong to their
//         owners; handles stay unique), freed pixel blocks, faces and glyphs
//   Vcl   the form and menu hooks of the controls (start-up), style observers
//         (their owners remove them), the window-to-control map, menu bars and
//         menu commands (live objects), command ids (stay unique), the menus'
//         command window (made again once the desktop lost it), line heights
//         (a cache)
//   Xml   the thread pool (its workers)
//   DockStyles  the canvas list (a canvas is in it while it lives), colour
//         names (constant), pending colour values (empty outside a property
//         bracket), style ids (stay unique)

#include <vector>

#include "platform/rtl/Types.h"

namespace kestrane {

// Lowest first; a reset goes from the highest down.
enum class TStateLayer : uint8_t { Rtl, Gfx, Win, Vcl, Forms, Menus, Core, Xml, DockStyles, Docking, AppServices };

using TStateProc = void (*)();

// Registers one entry for the life of the program; declare it at namespace
// scope beside the state. ARestart (may be nil) runs after every reset.
class TProcessStateEntry {
 public:
  TProcessStateEntry(const char16_t* AName, TStateLayer ALayer, TStateProc AReset, TStateProc ARestart = nullptr);
  TProcessStateEntry(const TProcessStateEntry&) = delete;
  TProcessStateEntry& operator=(const TProcessStateEntry&) = delete;
};

// Resets every registered entry, the highest layer first, then restarts them
// lowest first.
void ResetProcessState();

// "Layer/Name" of every registered entry, in reset order.
std::vector<UnicodeString> ProcessStateNames();

}  // namespace kestrane
