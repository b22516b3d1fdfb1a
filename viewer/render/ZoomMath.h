#pragma once
// The zoom arithmetic of the image view, without any widget: the limits and
// stops of a zoom, the step of a zoom without animation, the wheel's
// multiple, and the zoom curve with its done and renew rules.
#include <QPointF>
#include <optional>

// Where a zoom animation comes from.
enum ZoomSource : int {
    ZoomSourceIncremental = 1,   // arrow-key and wheel zoom
    ZoomSourceFitin = 3,
    ZoomSourceActualSize = 4,
    ZoomSourceMaximum = 5,
    ZoomSourceFitinEnlarge = 6,
};

// The state of one zoom animation (the animation's user info).
struct ZoomAnimationInfo {
    int zoomSource = ZoomSourceIncremental;
    bool zoomIn = true;
    double beginTime = 0;
    double beginScale = 1;
    double endScale = 1;
    double zoomSessionEnterTime = 0;
    bool arrowKeyFirstZoom = false;
    double endLimitScale = 0;
    std::optional<QPointF> holdPosition;   // none: the centre of the fit-in area
};

struct ZoomCurveResult {
    double scale = 1;
    bool done = false;
    bool renew = false;
};

class ZoomMath {
public:
    static constexpr double kCurveDuration = 1.5;

    // The limit a zoom heads for: max zooming in, min zooming out; unless
    // skipped, 1.0 is a stop on the way.
    static double calcLimitScaleEndZoom(double scale, bool zoomIn, bool skipOriginalScale, double minScale,
                                        double maxScale);
    // The end of one incremental zoom step of multiple k.
    static double calcScaleEndZoom(double scale, bool zoomIn, double multiple, bool skipOriginalScale, double minScale,
                                   double maxScale);
    // The next scale of a zoom step without animation (f the fit-in scale).
    static double stepScaleWithoutAnimation(double scale, bool zoomIn, double fitinScale, double minScale,
                                            double maxScale);
    // The multiple of a wheel or navigator delta: sqrt(|d|) + 1 within 1.15 to 3.0.
    static double deltaZoomMultiple(double delta);
    // The end scale of a delta zoom, with 1.0 kept as a stop for a start near it.
    static double deltaZoomEndScale(double scale, bool zoomIn, double delta, double minScale, double maxScale);

    // b + (e - b)(1 - (1 + t)^-4) / 0.9744, t capped at 1.5 s; exactly e at the cap.
    static double curveScale(double beginScale, double endScale, double elapsed);
    // The curve at `now` with the done and renew outputs.
    static ZoomCurveResult evaluate(const ZoomAnimationInfo &info, double now, bool inArrowKeyZoomSession);
};
