#pragma once

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QRectF>
#include <QSize>

// The shared look of every generated image: one palette and the few shapes
// (panels, wells, bevelled faces, lamps) the images are built from, so that
// all windows read as one dark front panel.
namespace DrawKit {

namespace Palette {
inline const QColor panelTop{48, 48, 50};
inline const QColor panelBottom{26, 26, 28};
inline const QColor windowTop{36, 36, 38};
inline const QColor windowBottom{12, 12, 13};
inline const QColor wellFill{10, 10, 10};
inline const QColor edgeLight{255, 255, 255, 46};
inline const QColor edgeDark{0, 0, 0, 170};
inline const QColor glyph{205, 205, 205};
inline const QColor accent{231, 120, 23};
inline const QColor green{118, 214, 0};
inline const QColor amber{240, 170, 20};
inline const QColor red{226, 40, 30};
}  // namespace Palette

// A raised panel: soft vertical gradient, thin light rim, dark outer line.
void panel(QPainter &p, const QRectF &r, qreal radius);

// A raised panel over the whole canvas, as the framed panels of the windows.
void framePanel(QPainter &p, const QSize &s);

// A recessed area: dark fill, dark upper-left edge, faint lower-right light.
void well(QPainter &p, const QRectF &r, qreal radius);

// The shading of a bevelled face: a three-stop vertical gradient and the
// strength of the light line along its top edge (0 for none).
struct FaceShade {
    QColor top;
    QColor middle;
    QColor bottom;
    int highlight;
};

// A bevelled face in the given shading, with a dark outline.
void face(QPainter &p, const QRectF &r, qreal radius, const FaceShade &shade);

// A dark button face; `bright` lifts the gradient for hover or pressed looks.
void buttonFace(QPainter &p, const QRectF &r, qreal radius, bool bright);

// A light, brushed-aluminium button face that carries black text; `bright`
// lifts it for the hover look.
void lightFace(QPainter &p, const QRectF &r, qreal radius, bool bright);

// A dark, sunken button face for the pressed look of light buttons: light
// text, shading reversed so the face reads as pushed in.
void pressedFace(QPainter &p, const QRectF &r, qreal radius);

// The accent-coloured inner rim that marks the control under the mouse.
void accentRim(QPainter &p, const QRectF &r, qreal radius);

// A round lamp lens; lit lamps glow in `colour`, dark ones show it dimmed.
void lamp(QPainter &p, const QPointF &centre, qreal radius, const QColor &colour, bool lit);

// The dark brushed surface that fills a whole window.
void windowSurface(QPainter &p, const QSize &s);

// A dark display glass with a faint sheen on its upper half, behind the green
// text of the value and name editors.
void displayGlass(QPainter &p, const QSize &s);

// A recessed glass for light text or symbols: a well with a faint sheen on
// its upper half.
void glassWell(QPainter &p, const QRectF &r, qreal radius);

// The looks of a button image: as it rests, under the mouse, pushed in.
enum class Look { Normal, Hover, Pressed };

// A light button for black text; pressed it turns dark and sunken, for the
// light text the windows give a pressed button.
void lightButton(QPainter &p, const QRectF &r, qreal radius, Look look);

// A window surface whose top `band` rows are darkened for the heading, with
// a dark and a light edge line under the band.
void headedSurface(QPainter &p, const QSize &s, int band);

// A groove line across a surface: a dark line with a light one beside it,
// right of a vertical line, below a horizontal one.
void rule(QPainter &p, const QLineF &line, const QColor &dark, const QColor &light);

// A dark key with a light window for black text and a lamp strip along its
// foot, lit in `lampColour` while the key is engaged.
void keyFace(QPainter &p, const QRectF &r, const QColor &lampColour, bool lit);

// A light face pushed in, still light enough for black text.
void sunkenLightFace(QPainter &p, const QRectF &r, qreal radius);

// A small dark key with an arrow pointing up or down; `hover` lifts the
// face and lights the arrow.
void arrowKey(QPainter &p, const QRectF &r, bool up, bool hover);

// A fader cap for a vertical slider: grip lines across, a white centre line.
void faderCap(QPainter &p, const QSize &s);

// The scale beside a slider groove: `steps` intervals over `travel` pixels
// from `top`, every `majorEvery`-th mark longer, on either side or both.
struct GrooveScale {
    qreal top;
    qreal travel;
    int steps;
    int majorEvery;
    bool left;
    bool right;
};

// A recessed vertical slot down the middle of the canvas with its scale.
void verticalGroove(QPainter &p, const QSize &s, const GrooveScale &scale);

// Faint horizontal brushing over a rectangle, for large metal surfaces.
void brushed(QPainter &p, const QRectF &r, int alpha);

// Colour mixed between two colours, t = 0 gives `a`, t = 1 gives `b`.
QColor mix(const QColor &a, const QColor &b, qreal t);

// The bold sans font of Latin text and digits inside images.
QFont labelFont(int pixelSize);

// The font of Chinese captions inside images.
QFont chineseFont(int pixelSize);

}  // namespace DrawKit
