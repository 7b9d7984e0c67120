#pragma once
// A search box that filters its list as the clerk types. Keys typed faster
// than the list fills are taken together: a keystroke only asks for a refill,
// which runs once the keys waiting have arrived.
#include <functional>

class QLineEdit;
class QTimer;

// Runs `refill` (in the action guard) after the box's text changed and the
// keys already typed have been taken. Enter in the box refills at once.
// Returns the timer, so that a caller can tell whether a refill is waiting.
QTimer* refillAsTyped(QLineEdit* box, std::function<void()> refill);
