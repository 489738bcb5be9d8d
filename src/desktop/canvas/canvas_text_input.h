// canvas_text_input.h - The canvas's side of the on-canvas text editor: Qt's keys and input
// method events handed to the text entry, and the caret and selection painted.
#pragma once

#include <QVariant>

class QInputMethodEvent;
class QKeyEvent;
class QPainter;

namespace pelkor {

class CanvasTextEntry;
class TextEntry;

// Whether the editor wants the key rather than a shortcut of the window.
bool textEntryClaims(const QKeyEvent& event);
// Handles a key of the editor (clipboard keys through the clipboard's plain text); false for
// keys it has no use for.
bool textEntryKey(TextEntry& entry, const QKeyEvent& event);
// The typed text and the composition of an input method event.
void textEntryInputMethod(TextEntry& entry, const QInputMethodEvent& event);
// What an input method asks of the editor; an invalid variant for what it leaves to the widget.
QVariant textEntryQuery(CanvasTextEntry& entries, Qt::InputMethodQuery query);
// Selection, composition underline and, while `caretShown`, the caret in the accent colour,
// view points.
void paintTextEntry(QPainter& painter, CanvasTextEntry& entries, bool caretShown = true);

}  // namespace pelkor
