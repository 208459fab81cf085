// Kyx_ConvD, the conversion program: the Qt application and the windows' host, then its one
// window, which converts the descriptions database of the current folder as it loads and stays
// open until the user closes it; the exit status says whether the conversion failed.
#include <QApplication>

#include "convd/finestra/frm_base.h"
#include "platform/ui/application.h"
#include "platform/ui/qt_host.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kyx::ui::prepare_application(app);
  kyx::ui::QtHost host;
  host.install();

  return kyx::convd::Esegui_Programma(app);
}
