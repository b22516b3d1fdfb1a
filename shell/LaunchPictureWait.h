#pragma once
// At start with a file to open, the window comes up with its picture: its
// first showing waits until the image view holds the file's picture (or a
// failure to read it), at most a bound of time, so that the first frame on
// screen is the picture rather than an empty view with the picture one
// frame later. The decode runs meanwhile on the shared queue as it would.
#include <functional>
#include <memory>

class NavigateController;
class ZBOpenGLView;

class LaunchPictureWait {
public:
    // Runs `then` once: at once when there is nothing to wait for, else when
    // the picture is in or after boundSeconds on the current clock.
    static void run(NavigateController *navigate, ZBOpenGLView *view, double boundSeconds, std::function<void()> then);

    // Whether the view holds what the first frame of an opened file shows.
    static bool viewHoldsPicture(const ZBOpenGLView *view);
};
