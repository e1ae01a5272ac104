#pragma once

#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace host_test {

// An X server of the test program's own, 1280x800, with a window manager:
// what stands above what, and where a frame lies, only a window manager
// decides. Started once, before the QApplication is made, on the first
// display from :99 on that is free (PLOVANEX_TEST_DISPLAY names the one
// display to use instead), and Qt is pointed at it; ended with the program.
class Desktop {
  public:
    // Whether it runs; where it does not (Xvfb, openbox or xdotool missing,
    // or the server would not start), `WhyNot` says why.
    static bool Up();
    static const std::string& WhyNot();

    // The shown windows of the program as the window manager stacks them,
    // the bottom one first.
    static std::vector<const QWidget*> Stacking();
    // Whether `upper` stands above `lower` in that stacking.
    static bool Above(const QWidget* upper, const QWidget* lower);
    // The window of the program that the window manager is told to keep
    // `window` above (WM_TRANSIENT_FOR); nothing where it is told none.
    static const QWidget* TransientFor(const QWidget* window);
    // A window's frame as the X server has it, title bar and borders
    // included; empty while the window manager has not framed it.
    static QRect Frame(const QWidget* window);
    static QRect Screen() { return {0, 0, 1280, 800}; }
    // A click of the left button at a point of the screen, through the X
    // server, as a user clicks.
    static void Click(QPoint global);
    // Has the window manager move a window's frame to a point of the
    // screen, as a drag by its title bar does.
    static void MoveFrame(const QWidget* window, QPoint topLeft);
    // Lets Qt and the window manager work until `done` holds, at most a few
    // seconds; gives what `done` then says.
    static bool WaitFor(const std::function<bool()>& done);
};

}  // namespace host_test
