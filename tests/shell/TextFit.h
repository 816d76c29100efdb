#pragma once
#include "TextOverflow.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QFont;
class QPaintDevice;
class QTextDocument;
class QWidget;

// Measures, from the fonts' own metrics, whether the texts a window shows
// fit the room their widgets give them: each text is laid out the way the
// style draws it (the rect, alignment and wrapping the widget hands to the
// painter) and its glyphs' extents are set against that rect, cut further
// by the widget's and its parents' edges.
class TextFit {
public:
    // A text drawn as QPainter::drawText(room, flags, text) with `font` on
    // `device`, seen through `visible` (the same coordinates).
    static TextOverflow plain(const QFont& font, QPaintDevice* device, const QRectF& room, int flags,
                              const QString& text, const QRectF& visible);
    // A laid-out document drawn at `origin`, clipped to `room` and `visible`.
    static TextOverflow document(QTextDocument& doc, const QPointF& origin, const QRectF& room,
                                 const QRectF& visible);

    struct Measured {
        const QWidget* widget;
        QString text;
        TextOverflow overflow;
    };
    // Every text of `window`'s shown widgets, in widget coordinates.
    static QList<Measured> measure(QWidget* window);

    // One line for each text of `window`'s shown widgets that is cut by at
    // least `atLeast` pixels at some edge: "label_2 (QLabel) "Dual": right 3 px".
    static QStringList cuts(QWidget* window, qreal atLeast);
};
