#pragma once
// Running work on the main thread.
#include <functional>

bool isMainThread();
// Runs fn on the main thread. With wait, returns after it ran; a waiting call
// made on the main thread runs fn inline (a blocking queued call would deadlock).
void performOnMainThread(std::function<void()> fn, bool wait = false);
// Runs fn on the main thread after a delay in seconds (0: on the next turn of the loop).
void performAfterDelay(double seconds, std::function<void()> fn);
