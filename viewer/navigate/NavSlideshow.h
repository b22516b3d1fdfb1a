#pragma once
// The viewer's slideshow: the controller's sorted file list as the show's
// items, started at the current file once a pending turn is saved (or
// dropped when the user chose so). The show keeps its data source
// unretained, so a running show of this source stops with it.
#include "platform/Slideshow.h"

#include <memory>

class NavigateController;

class NavSlideshow : public SlideshowDataSource {
public:
    explicit NavSlideshow(NavigateController &controller) : m_controller(controller) {}
    ~NavSlideshow() override;
    NavSlideshow(const NavSlideshow &) = delete;
    NavSlideshow &operator=(const NavSlideshow &) = delete;

    // The slideshow command: ends a swipe and a turn animation, asks to save
    // a pending turn, then runs the show from the current file, wrapping around.
    void play();

    qsizetype numberOfSlideshowItems() const override;
    QUrl slideshowItemAtIndex(qsizetype index) const override;
    QString nameOfSlideshowItemAtIndex(qsizetype index) const override;

private:
    NavigateController &m_controller;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
