/*
 * Runs a private Xvfb server with openbox on a free display as a googletest global environment,
 * and points Qt at it through DISPLAY and QT_QPA_PLATFORM. Child programs are spawned with
 * posix_spawnp. Window properties are read over one xcb connection that the Server keeps. Desktop
 * methods use that connection: stacking comes from _NET_CLIENT_LIST_STACKING matched to Qt's
 * top-level widgets by native id, and frames from _NET_FRAME_EXTENTS plus geometry. Clicks go
 * through xdotool, and moves through a _NET_MOVERESIZE_WINDOW client message.
 */
#include "host/tests/desktop_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

extern char** environ;

namespace host_test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Taken once per StartOn attempt, so the waits for Xvfb and for openbox share the same 10 seconds.
constexpr auto kPatience = std::chrono::seconds(10);

// Splits PATH on ':' and checks each folder for an executable `program`, using /usr/bin:/bin when
// PATH is unset. The `<=` lets a trailing empty field be tried: "a:" checks "a" and then "". An
// empty folder leaves the bare name, which resolves against the current directory.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // find gives npos on the last field; clamping it to size makes the substring run to the
        // end and moves start past size, which ends the loop.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const fs::path candidate = fs::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Starts a program on `display`, its output dropped; 0 where it cannot.
pid_t Start(const std::vector<std::string>& arguments, const std::string& display) {
    // The child gets the parent's environment with every DISPLAY entry dropped and the given one
    // put first.
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** entry = environ; *entry; ++entry) {
        if (std::string_view(*entry).substr(0, 8) != "DISPLAY=") {
            environment.emplace_back(*entry);
        }
    }
    std::vector<char*> argv;
    for (const auto& argument : arguments) {
        // posix_spawnp takes non-const pointers; they stay valid because `arguments` and
        // `environment` outlive the call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout and stderr go to /dev/null, and stdin is inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // 0 means failure, which callers test with `!pid` or `pid > 0`.
    return failed ? 0 : pid;
}

// Reaps without blocking and is true only when the child has ended. The pid cannot be waited on
// afterwards, so callers set it to 0.
bool Exited(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// Blocks until the child ends after SIGTERM, then zeroes the pid so a second call does nothing.
void Stop(pid_t& pid) {
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
    }
}

// only_if_exists is 0, so a missing atom is created; with no reply the result is XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return atom;
}

// The 32-bit values of a window's property; nothing where it has none.
std::vector<uint32_t> Property(xcb_connection_t* connection, xcb_window_t window,
                               const char* name) {
    std::vector<uint32_t> values;
    auto* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, Atom(connection, name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
                               nullptr);
    // Other formats give an empty result. The value length is in bytes, so dividing by 4 gives the
    // count of 32-bit values.
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

// Owns the Xvfb and openbox children and the xcb connection. An empty `whyNot` means everything is
// up, and Desktop reads the public fields.
class Server : public ::testing::Environment {
  public:
    // Gives up early if any program is missing. It tries only PLOVANEX_TEST_DISPLAY, or else
    // displays 99 to 198, skipping those with an X lock file. After a failed display, TearDown
    // clears the partial state before the next try.
    void SetUp() override {
        for (const char* program : {"Xvfb", "openbox", "xdotool"}) {
            if (!OnPath(program)) {
                whyNot = std::string(program) + " is not installed";
                return;
            }
        }
        std::vector<int> displays;
        if (const char* fixed = std::getenv("PLOVANEX_TEST_DISPLAY")) {
            displays.push_back(std::atoi(fixed));
        } else {
            for (int n = 99; n < 199; ++n) {
                displays.push_back(n);
            }
        }
        for (const int n : displays) {
            if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            display = ":" + std::to_string(n);
            if (StartOn()) {
                setenv("DISPLAY", display.c_str(), 1);
                setenv("QT_QPA_PLATFORM", "xcb", 1);
                whyNot.clear();
                return;
            }
            TearDown();
        }
        // `display` is set on the first display actually tried, so it stays empty only if every
        // candidate was locked. Otherwise `whyNot` keeps what the last attempt left.
        if (display.empty()) {
            whyNot = "every display tried is taken";
        }
    }
    // Each step checks its own state, so this also runs after a partial start. The connection is
    // closed before the server it talks to is stopped.
    void TearDown() override {
        if (connection) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
        Stop(windowManager);
        Stop(xvfb);
    }

    std::string display;
    std::string whyNot = "not started";
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

  private:
    bool StartOn() {
        // The display is given both as an argument and through the child's environment.
        xvfb = Start({"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, display);
        if (!xvfb) {
            return false;
        }
        const auto deadline = Clock::now() + kPatience;
        // Polls every 20 ms until a connection succeeds, failing when Xvfb exits or the deadline
        // passes.
        while (!connection) {
            if (Exited(xvfb)) {
                xvfb = 0;
            }
            if (!xvfb || Clock::now() > deadline) {
                whyNot = "Xvfb did not start on " + display;
                return false;
            }
            // Only once the server that holds the display is this one: another
            // program may have taken the display meanwhile.
            if (!OwnsDisplay()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            xcb_connection_t* tried = xcb_connect(display.c_str(), nullptr);
            // xcb_connect returns an object even on failure, and that object still needs
            // disconnecting.
            if (xcb_connection_has_error(tried)) {
                xcb_disconnect(tried);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } else {
                connection = tried;
            }
        }
        // The first screen's root is used for every property read and client message.
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        windowManager = Start({"openbox"}, display);
        // openbox counts as ready once it sets _NET_SUPPORTING_WM_CHECK on the root. A failed
        // spawn leaves windowManager at 0, which fails at once.
        while (Property(connection, root, "_NET_SUPPORTING_WM_CHECK").empty()) {
            if (windowManager && Exited(windowManager)) {
                windowManager = 0;
            }
            if (!windowManager || Clock::now() > deadline) {
                whyNot = "openbox did not start on " + display;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Whether the display's lock file names the server started here.
    bool OwnsDisplay() const {
        // The lock file holds the server's pid as text, and substr(1) drops the ':'. Returns false
        // while the file is missing, unreadable or names another pid.
        std::ifstream lock("/tmp/.X" + display.substr(1) + "-lock");
        pid_t holder = 0;
        return lock >> holder && holder == xvfb;
    }

    pid_t xvfb = 0;
    pid_t windowManager = 0;
};

Server& TheServer() {
    // googletest takes ownership of the environment. The function-local static registers it
    // exactly once, whichever caller comes first.
    static auto* server = static_cast<Server*>(::testing::AddGlobalTestEnvironment(new Server));
    return *server;
}

// Made before main, so that it starts before any test's QApplication.
[[maybe_unused]] const Server& kStarted = TheServer();

// Returns 0 for a widget that has no native window yet.
xcb_window_t IdOf(const QWidget* window) {
    return static_cast<xcb_window_t>(window->internalWinId());
}

}  // namespace

bool Desktop::Up() {
    // Qt must also be on xcb, or native ids would not be X window ids.
    return TheServer().whyNot.empty() && QGuiApplication::platformName() == "xcb";
}

const std::string& Desktop::WhyNot() {
    return TheServer().whyNot;
}

// The property lists ids from bottom to top. Looping over it first keeps that order, and matching
// against visible top-level widgets drops hidden windows and those of other programs.
std::vector<const QWidget*> Desktop::Stacking() {
    std::vector<const QWidget*> stacked;
    auto& server = TheServer();
    for (const uint32_t id :
         Property(server.connection, server.root, "_NET_CLIENT_LIST_STACKING")) {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && IdOf(window) == id) {
                stacked.push_back(window);
            }
        }
    }
    return stacked;
}

// find returns the end index for a widget that is absent, so either one missing gives false. With
// stacking [a, b], Above(b, a) is 1 > 0, which is true.
bool Desktop::Above(const QWidget* upper, const QWidget* lower) {
    const auto stacked = Stacking();
    const auto at = [&stacked](const QWidget* window) {
        return std::find(stacked.begin(), stacked.end(), window) - stacked.begin();
    };
    const auto end = static_cast<std::ptrdiff_t>(stacked.size());
    return at(upper) < end && at(lower) < end && at(upper) > at(lower);
}

// Only the first value of WM_TRANSIENT_FOR is used. Widgets with no native id are skipped, so an
// id of 0 never matches.
const QWidget* Desktop::TransientFor(const QWidget* window) {
    auto& server = TheServer();
    const auto parent = Property(server.connection, IdOf(window), "WM_TRANSIENT_FOR");
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (!parent.empty() && other->internalWinId() && IdOf(other) == parent.front()) {
            return other;
        }
    }
    return nullptr;
}

QRect Desktop::Frame(const QWidget* window) {
    auto& server = TheServer();
    const xcb_window_t id = IdOf(window);
    const auto extents = Property(server.connection, id, "_NET_FRAME_EXTENTS");
    auto* geometry =
        xcb_get_geometry_reply(server.connection, xcb_get_geometry(server.connection, id), nullptr);
    auto* place = xcb_translate_coordinates_reply(
        server.connection, xcb_translate_coordinates(server.connection, id, server.root, 0, 0),
        nullptr);
    QRect frame;
    // The client origin is translated to root coordinates, then grown by the extents. For example,
    // a client at 100,50 sized 400x300 with extents 1,1,20,1 gives 99,30 sized 402x321. Any failed
    // reply leaves the rect empty.
    if (extents.size() == 4 && geometry && place) {
        // Left, right, top, bottom.
        frame = QRect(place->dst_x, place->dst_y, geometry->width, geometry->height)
                    .adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                              static_cast<int>(extents[1]), static_cast<int>(extents[3]));
    }
    free(geometry);
    free(place);
    return frame;
}

namespace {

// Blocks until xdotool ends; a failed spawn is skipped silently.
void Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    if (const pid_t pid = Start(arguments, TheServer().display); pid > 0) {
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

void Desktop::Click(QPoint global) {
    // The server takes the move before the press. (Waiting for the move with
    // --sync would wait for good where the pointer is there already.)
    Xdotool({"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click", "1"});
}

void Desktop::MoveFrame(const QWidget* window, QPoint topLeft) {
    auto& server = TheServer();
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = IdOf(window);
    message.type = Atom(server.connection, "_NET_MOVERESIZE_WINDOW");
    // The frame's top left corner (north-west gravity), x and y given, asked
    // for by a pager, as the user's own move.
    constexpr uint32_t kNorthWest = 1;
    // Bits 0 to 7 hold the gravity, bits 8 and 9 mark x and y as given, and bits 12 to 15 hold
    // source 2. Width and height bits stay clear, so the size is kept.
    message.data.data32[0] = kNorthWest | (1u << 8) | (1u << 9) | (2u << 12);
    message.data.data32[1] = static_cast<uint32_t>(topLeft.x());
    message.data.data32[2] = static_cast<uint32_t>(topLeft.y());
    // Sent to the root with substructure masks so that the window manager, which redirects
    // substructure there, receives it. The flush pushes out the buffered request at once.
    xcb_send_event(server.connection, 0, server.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(server.connection);
}

// done is checked first, so a condition already true returns without pumping events. Between
// checks, posted events are delivered and pending ones processed, then it sleeps 10 ms. After 5
// seconds it returns false without checking again.
bool Desktop::WaitFor(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

}  // namespace host_test
