#pragma once

class QWidget;

namespace ornivex::ui {

// Puts a window, frame included, in the middle of the free area of its screen.
void CentreOnScreen(QWidget& window);

} // namespace ornivex::ui
