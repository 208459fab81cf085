/*
 * Counts open Pumping scopes in a counter for this file, and runs the event loop with a timer that
 * checks every 250 ms and quits once KyForm reports no loaded forms.
 */
#include "platform/ui/form_loop.h"

#include <QApplication>
#include <QTimer>

#include "platform/ui/ky_form.h"

namespace kyx::ui {

namespace {
int pumps_running = 0;
}  // namespace

Pumping::Pumping() { ++pumps_running; }
Pumping::~Pumping() { --pumps_running; }
bool Pumping::Running() { return pumps_running > 0; }

int run_while_forms_loaded(QApplication& app) {
  if (KyForm::Forms().empty()) return 0;
  app.setQuitOnLastWindowClosed(false);
  QTimer vita;
  QObject::connect(&vita, &QTimer::timeout, &app, [] {
    if (KyForm::Forms().empty()) QApplication::quit();
  });
  vita.start(250);
  return app.exec();
}

}  // namespace kyx::ui
