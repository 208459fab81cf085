#pragma once
// The one window of the conversion program: a label that shows the step under way. Loading the
// window runs the conversion of the KYX_1.MDB of the current folder; the window stays open when
// the conversion ends, says how it ended (a failure with its reason) and offers "Chiudi"; the
// program ends when the user closes it.
#include <string>

#include <QApplication>

#include "convd/conversione.h"
#include "platform/ui/form_instance.h"
#include "platform/ui/ky_form.h"
#include "platform/ui/simple_controls.h"

namespace kyx::convd {

class FrmBase : public ui::KyForm {
 public:
  FrmBase();

  // Clears the label, shows the window, lets it paint and converts the current folder.
  void Form_Load() override;
  // Converts `Cartella` + "/KYX_1.MDB", each step's caption in Label1; then tells the outcome.
  void Converti_Descrizioni(const std::string& Cartella);

  ui::Label* Label1;
  // Closes the window (and so the program); shown once the conversion has ended.
  ui::CommandButton* cmdChiudi;
  // How the last conversion ended.
  Risultato Ultimo;

 private:
  // Puts what the message boxes said under the last caption and sizes the window to its text.
  void Mostra_Esito();
};

inline ui::FormInstance<FrmBase> frmBase;

// The program: loads the window (which converts the current folder), keeps the window's events
// until it is closed, and gives the program's exit status: 0 when the database is converted (or
// was already), 1 when the conversion failed, so that a script that runs the program knows.
int Esegui_Programma(QApplication& app);

}  // namespace kyx::convd
