// The installer's menu selection with its blinking marker.
#pragma once

namespace wmbls {

class LocalScreen;

// The column of the marker, left of the menu entries.
inline constexpr int kMarkerColumn = 23;
// How long the marker keeps one colour.
inline constexpr double kBlinkSeconds = 0.1;

// Lets the sysop pick one of `entryCount` entries standing on the rows
// after `topRow`: a "$" marks the selected one, changing colour every
// tenth of a second. Returns the entry chosen (1 to entryCount) by Enter,
// a blank or its letter (A for the first), or 0 for Escape. The up and
// down arrows, and capital H and P, move the marker round.
int MenuSelect(LocalScreen& screen, int entryCount, int topRow);

}  // namespace wmbls
