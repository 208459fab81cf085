#pragma once
// A close as the window system delivers it (the window manager's close button): through Qt's
// window-system entry, which the platform plugin calls, so that Qt's own rules apply to it (a
// window blocked by a modal one does not get it). Sending a QCloseEvent to the window skips those
// rules. The entry's header is private to Qt; the function itself is exported.
#include <QWindow>

class QWindowSystemInterface {
 public:
  struct SynchronousDelivery;
  template <typename Delivery>
  static bool handleCloseEvent(QWindow* window);
};

namespace kyx::test {

// True when the close was accepted.
inline bool WindowSystemClose(QWindow* window) {
  return QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
}

}  // namespace kyx::test
