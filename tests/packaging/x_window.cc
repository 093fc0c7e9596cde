// x_window: waits until a window with the given title is shown on the X
// display, prints its title and class, and asks it to close the way a
// window manager does (a WM_DELETE_WINDOW message), so that the program
// runs its own closing steps. The package test uses it under Xvfb, where
// no window manager runs.
//
// Usage: x_window TITLE SECONDS
// Exit status: 0 the window was shown and then closed; 1 no such window
// within SECONDS (the titles seen are printed) or it did not close; 2 usage
// error or no display.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr),
      &std::free);
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window's property `property` of type `type` as bytes ("" if unset).
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr),
      &std::free);
  if (!r) return "";
  const char* value = static_cast<const char*>(xcb_get_property_value(r.get()));
  return std::string(value, xcb_get_property_value_length(r.get()));
}

bool Viewable(xcb_connection_t* c, xcb_window_t w) {
  Reply<xcb_get_window_attributes_reply_t> r(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
  return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

void AskToClose(xcb_connection_t* c, xcb_window_t w, xcb_atom_t protocols,
                xcb_atom_t delete_window) {
  xcb_client_message_event_t close{};
  close.response_type = XCB_CLIENT_MESSAGE;
  close.format = 32;
  close.window = w;
  close.type = protocols;
  close.data.data32[0] = delete_window;
  close.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
  xcb_flush(c);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x_window TITLE SECONDS\n");
    return 2;
  }
  const std::string title = argv[1];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "x_window: cannot open the display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t net_wm_name = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");
  const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
  const xcb_atom_t delete_window = Atom(c, "WM_DELETE_WINDOW");

  std::set<std::string> seen;
  while (std::chrono::steady_clock::now() < deadline) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr),
                                       &std::free);
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    for (int i = 0; i < count; ++i) {
      const xcb_window_t w = children[i];
      const std::string name = Property(c, w, net_wm_name, utf8);
      if (name.empty() || !Viewable(c, w)) continue;
      seen.insert(name);
      if (name != title) continue;
      std::string wm_class = Property(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
      for (char& ch : wm_class) ch = ch == '\0' ? ' ' : ch;
      std::printf("x_window: shown: \"%s\" (class %s)\n", name.c_str(), wm_class.c_str());
      // A request that comes while the program is still starting can go
      // unanswered: ask again until the window is gone.
      for (int asked = 1; std::chrono::steady_clock::now() < deadline; ++asked) {
        AskToClose(c, w, protocols, delete_window);
        for (int i = 0; i < 20 && Viewable(c, w); ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!Viewable(c, w)) {
          std::printf("x_window: closed after %d request(s)\n", asked);
          xcb_disconnect(c);
          return 0;
        }
      }
      std::printf("x_window: the window did not close within %s s\n", argv[2]);
      xcb_disconnect(c);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::printf("x_window: no window \"%s\" within %s s; shown:", title.c_str(), argv[2]);
  for (const std::string& name : seen) std::printf(" \"%s\"", name.c_str());
  std::printf("\n");
  xcb_disconnect(c);
  return 1;
}
