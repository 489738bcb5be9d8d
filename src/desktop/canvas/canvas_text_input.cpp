// canvas_text_input.cpp - Turning Qt's keys and input method events into text entry calls.
#include "desktop/canvas/canvas_text_input.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <optional>

#include "desktop/model/canvas/canvas_text_entry.h"
#include "desktop/style/theme_palette.h"
#include "i18n/palette.h"

namespace pelkor {

namespace {

// Feeds keyboard and input method events into a text entry, answers the input method's questions
// about it, and paints its selection, preedit and caret. A key runs through three tests in a fixed
// order: clipboard shortcuts, then named editing keys, then plain typing. The claim test asks the
// same three questions without touching the entry. Qt counts text in UTF-16 units while the entry
// counts UTF-8 bytes, so positions are converted in both directions. Painting and the caret
// rectangle both read the figure that the entries object supplies, and do without when there is
// none.
constexpr double kCaretWidth = 2;
constexpr double kSelectionAlpha = 0.3;

// Only Control is looked at here, and only for Return and Enter; Control+Left still gives Left.
// Shift is passed on separately by textEntryKey.
std::optional<TextEntryKey> entryKeyOf(const QKeyEvent& event) {
    const bool ctrl = (event.modifiers() & Qt::ControlModifier) != 0;
    switch (event.key()) {
        case Qt::Key_Escape:
            return TextEntryKey::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ctrl ? TextEntryKey::CommandReturn : TextEntryKey::Return;
        case Qt::Key_Left:
            return TextEntryKey::Left;
        case Qt::Key_Right:
            return TextEntryKey::Right;
        case Qt::Key_Up:
            return TextEntryKey::Up;
        case Qt::Key_Down:
            return TextEntryKey::Down;
        case Qt::Key_Home:
            return TextEntryKey::Home;
        case Qt::Key_End:
            return TextEntryKey::End;
        case Qt::Key_Backspace:
            return TextEntryKey::Backspace;
        case Qt::Key_Delete:
            return TextEntryKey::Delete;
        default:
            return std::nullopt;
    }
}

bool isClipboardKey(const QKeyEvent& event) {
    return event.matches(QKeySequence::SelectAll) || event.matches(QKeySequence::Copy) ||
           event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Paste);
}

// Printable text typed without a command modifier.
bool isTyping(const QKeyEvent& event) {
    if ((event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0) {
        return false;
    }
    const QString text = event.text();
    // One unprintable character rejects the whole text, so Tab, whose text is a control character,
    // is not typing. Surrogates are let through because a character beyond the basic plane, such
    // as an emoji, arrives as two QChars, neither of which is printable alone.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.isPrint() || c.isSurrogate() || c.category() == QChar::Mark_NonSpacing;
    });
}

QPolygonF polygonOf(const std::array<Point, 4>& quad) {
    // The corners are kept in their given order, so a slanted quad stays slanted. drawPolygon
    // joins the last corner to the first, so four points are enough.
    QPolygonF polygon;
    for (const Point& p : quad) {
        polygon << QPointF(p.x, p.y);
    }
    return polygon;
}

}  // namespace

// A claim does not promise that the key is used: for named keys textEntryKey returns whatever the
// entry answers. A new kind of key has to be added to both functions.
bool textEntryClaims(const QKeyEvent& event) {
    return isClipboardKey(event) || entryKeyOf(event).has_value() || isTyping(event);
}

bool textEntryKey(TextEntry& entry, const QKeyEvent& event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Clipboard shortcuts come before the named keys, because a platform may bind one to an
    // editing key: where Shift+Delete means Cut, it must not reach the entry as Delete.
    if (event.matches(QKeySequence::SelectAll)) {
        entry.selectAll();
        return true;
    }
    if (event.matches(QKeySequence::Copy)) {
        // Without a selection the clipboard keeps what it held, yet the key still counts as
        // handled. Cut does the same.
        if (entry.hasSelection()) {
            clipboard->setText(QString::fromStdString(entry.selectedText()));
        }
        return true;
    }
    if (event.matches(QKeySequence::Cut)) {
        if (entry.hasSelection()) {
            clipboard->setText(QString::fromStdString(entry.cutSelection()));
        }
        return true;
    }
    if (event.matches(QKeySequence::Paste)) {
        const QString text = clipboard->text();
        // A clipboard without text, holding only a picture for example, leaves the entry and its
        // selection untouched.
        if (!text.isEmpty()) {
            entry.type(text.toStdString());
        }
        return true;
    }
    if (const std::optional<TextEntryKey> key = entryKeyOf(event)) {
        return entry.key(*key, (event.modifiers() & Qt::ShiftModifier) != 0);
    }
    if (isTyping(event)) {
        entry.type(event.text().toStdString());
        return true;
    }
    return false;
}

void textEntryInputMethod(TextEntry& entry, const QInputMethodEvent& event) {
    const QString preedit = event.preeditString();
    // Without a Cursor attribute the caret goes to the end of the preedit. A given position is
    // clamped to the preedit's length.
    qsizetype cursor = preedit.size();
    for (const QInputMethodEvent::Attribute& a : event.attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            cursor = std::clamp<qsizetype>(a.start, 0, preedit.size());
        }
    }
    // The cursor is passed as a UTF-8 byte offset into the preedit: in "éa" a cursor at 1 becomes
    // 2, as "é" takes two bytes.
    entry.compose(event.commitString().toStdString(), preedit.toStdString(),
                  static_cast<std::size_t>(preedit.left(cursor).toUtf8().size()));
}

QVariant textEntryQuery(CanvasTextEntry& entries, Qt::InputMethodQuery query) {
    TextEntry* entry = entries.entry();
    // Answered before the null check, so that having no entry gives a definite false and not an
    // invalid QVariant.
    if (query == Qt::ImEnabled) {
        return entry != nullptr;
    }
    if (entry == nullptr) {
        return {};
    }
    // The reverse of the conversion in textEntryInputMethod: a caret 2 bytes in, after "é", is
    // reported as 1, and one after a four-byte emoji as 2.
    const auto utf16 = [&](std::size_t bytes) {
        return static_cast<int>(QString::fromStdString(entry->text().substr(0, bytes)).size());
    };
    switch (query) {
        case Qt::ImCursorRectangle:
        // Both queries get the caret's box, also while text is selected.
        case Qt::ImAnchorRectangle: {
            const std::optional<TextEntryFigure> figure = entries.figure();
            if (!figure) {
                return {};
            }
            const QPointF a(figure->caret[0].x, figure->caret[0].y);
            const QPointF b(figure->caret[1].x, figure->caret[1].y);
            // The caret's ends may come in either order; normalized() keeps width and height from
            // being negative.
            return QRectF(a, b).normalized();
        }
        case Qt::ImSurroundingText:
            return QString::fromStdString(entry->text());
        case Qt::ImCursorPosition:
            return utf16(entry->caret());
        case Qt::ImAnchorPosition:
            return utf16(entry->anchor());
        case Qt::ImCurrentSelection:
            return QString::fromStdString(entry->selectedText());
        case Qt::ImHints:
            // Nothing corrected or capitalised behind the user's back.
            return static_cast<int>(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                    Qt::ImhMultiLine);
        default:
            return {};
    }
}

void paintTextEntry(QPainter& painter, CanvasTextEntry& entries, bool caretShown) {
    const std::optional<TextEntryFigure> figure = entries.figure();
    if (!figure) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor accent = toQColor(Palette::accent);
    QColor wash = accent;
    wash.setAlphaF(kSelectionAlpha);
    // Without a pen the quads get no outline, which would otherwise widen each one and show as
    // lines where they meet.
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    for (const auto& quad : figure->selection) {
        painter.drawPolygon(polygonOf(quad));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(accent, 1));
    for (const auto& quad : figure->preedit) {
        // Only the edge between the first two corners is drawn, as a line one unit wide.
        painter.drawLine(QPointF(quad[0].x, quad[0].y), QPointF(quad[1].x, quad[1].y));
    }
    // A hidden caret leaves the selection and preedit painted. The flat cap ends the line exactly
    // at the caret's two points; a square cap would add half the width, 1 unit, at each end.
    if (caretShown) {
        painter.setPen(QPen(accent, kCaretWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(figure->caret[0].x, figure->caret[0].y),
                         QPointF(figure->caret[1].x, figure->caret[1].y));
    }
    painter.restore();
}

}  // namespace pelkor
