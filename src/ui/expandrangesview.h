#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ornivex::app {
class ExpansionPreview;
}

namespace ornivex::ui {

// "Expand Ranges...": what expanding the URL list's ranges would do, before it is done: how many lines
// become how many, the first and last line made, and the lines left as they are with the reason.
class ExpandRangesView final : public QDialog {
    Q_OBJECT

public:
    ExpandRangesView(const app::ExpansionPreview& preview, QWidget* parent);

    QLabel* summary() const { return m_summary; }
    QLineEdit* firstLine() const { return m_first; }
    QLineEdit* lastLine() const { return m_last; }
    // Hidden when every line with groups expands.
    QPlainTextEdit* leftAlone() const { return m_leftAlone; }
    QPushButton* expandButton() const { return m_expand; }

private:
    QLabel* m_summary;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QPlainTextEdit* m_leftAlone;
    QPushButton* m_expand;
};

} // namespace ornivex::ui
