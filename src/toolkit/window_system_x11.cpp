#include "toolkit/window_system.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

namespace tk {
namespace {

xcb_connection_t* x11_connection() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(reply);
    return a;
}

// A connection of the layer's own, for the server's time: the events that carry
// it would otherwise land in Qt's queue.
struct clock_connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t property = 0;

    clock_connection() {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, 0, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        property = atom(c, "_DOCKEL_TIME");
    }
    ~clock_connection() {
        if (c)
            xcb_disconnect(c);
    }

    std::optional<quint32> now() {
        if (!c || xcb_connection_has_error(c))
            return std::nullopt;
        // Appending nothing to a property still makes the server stamp a notice.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, property, XCB_ATOM_INTEGER, 32, 0,
                            nullptr);
        xcb_flush(c);
        while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
            const bool notice = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const quint32 time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            free(e);
            if (notice)
                return time;
        }
        return std::nullopt;
    }
};

} // namespace

bool tool_windows_bypass_manager() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void give_keyboard(QWidget* window, quint32 time) {
    xcb_connection_t* c = x11_connection();
    if (!c || !bypasses_manager(window)) {
        window->activateWindow();
        return;
    }
    // No manager is asked: the server gives the keyboard at once. Without a
    // press, the current time, not the last one Qt heard of, which may come
    // before the manager's own latest change of focus and have the request
    // ignored.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(window->winId()),
                        time != 0 ? time : XCB_CURRENT_TIME);
    xcb_flush(c);
}

void pass_keyboard(QWidget* going, QWidget* next) {
    xcb_connection_t* c = x11_connection();
    if (!c || !bypasses_manager(going) || !bypasses_manager(next))
        return;
    // The server's word, not Qt's, which hears of a lost keyboard a moment late:
    // the keyboard is not taken back from a program the person went to.
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool holds = focus && focus->focus == static_cast<xcb_window_t>(going->winId());
    free(focus);
    if (holds)
        give_keyboard(next);
}

std::optional<quint32> input_clock_now() {
    if (!x11_connection())
        return std::nullopt;
    static clock_connection clock;
    return clock.now();
}

void flush_window_system() {
    // Not QGuiApplication::sync(): it also delivers the pending input events.
    if (xcb_connection_t* c = x11_connection())
        xcb_flush(c);
}

void keep_off_taskbar(QWidget* window) {
    xcb_connection_t* c = x11_connection();
    if (!c)
        return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    static const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    static const xcb_atom_t skip[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                      atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // A window that bypasses the manager keeps the hint on itself.
    const bool managed = !bypasses_manager(window);
    if (window->isVisible() && managed) {
        // A mapped window's state belongs to the window manager: ask it.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = id;
        ev.type = state;
        ev.data.data32[0] = 1; // add
        ev.data.data32[1] = skip[0];
        ev.data.data32[2] = skip[1];
        ev.data.data32[3] = 1; // from a normal program
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    } else {
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, 2, skip);
    }
    xcb_flush(c);
}

result use_x11_under_wayland() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first().trimmed();
    const bool wayland = platform.startsWith("wayland") ||
                         (platform.isEmpty() && (!qgetenv("WAYLAND_DISPLAY").isEmpty() ||
                                                 qgetenv("XDG_SESSION_TYPE") == "wayland"));
    if (!wayland)
        return result::done();
    if (qgetenv("DISPLAY").isEmpty())
        return result::failed(
            QStringLiteral("this program places its windows itself, which Wayland does not "
                           "allow: it needs XWayland, and DISPLAY is not set"));
    qputenv("QT_QPA_PLATFORM", "xcb");
    return result::done();
}

result check_graphical_session() {
    // The first platform Qt would try; another one (offscreen for tests) needs no
    // X display.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM").split(';').first().trimmed();
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return result::done();
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool answered = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    if (answered)
        return result::done();
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    return result::failed(
        QStringLiteral("this program needs a graphical session (X11, or Wayland with "
                       "XWayland), and %1")
            .arg(display.isEmpty()
                     ? QStringLiteral("DISPLAY is not set")
                     : QStringLiteral("the X display %1 does not answer").arg(display)));
}

} // namespace tk
