#pragma once
// A form for the tests of the input gate and of long work: a plain button, a text box and one of
// our own controls, each counting what reached it, and the form's hook and unload counted too.
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/flex_grid.h"
#include "platform/ui/ky_form.h"

namespace kyx::ui {

class GateForm : public KyForm {
 public:
  explicit GateForm(std::string_view name = "frmGate") : KyForm(name) {
    resize(300, 200);
    button = new QPushButton("OK", this);
    button->setGeometry(10, 10, 80, 24);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    edit = new QLineEdit(this);
    edit->setGeometry(10, 40, 120, 24);
    grid = new FlexGrid(this);
    grid->Move(10, 70, 200, 100);
    grid->MouseDown = [this](int, int, float, float) { ++grid_presses; };
    grid->MouseUp = [this](int, int, float, float) { ++grid_releases; };
    MouseHook = [this](KyForm&, const FormMouse&) { ++hooked; };
  }
  void Form_Unload(int16_t&) override { ++unloads; }
  QPushButton* button;
  QLineEdit* edit;
  FlexGrid* grid;
  int clicks = 0, grid_presses = 0, grid_releases = 0, hooked = 0, unloads = 0;
};

}  // namespace kyx::ui
