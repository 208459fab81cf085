#pragma once
// The base of every form of the program. A form is a top-level window built in code with its
// controls as members; its placement is in twips of the outer frame, its inside (ScaleWidth,
// ScaleHeight) in pixels.
//
// Enabled is an input gate, not QWidget::setEnabled: a form whose Enabled is false keeps its look
// (nothing is dimmed) but every mouse, wheel and key input aimed at it or at its controls is
// swallowed. Presses and releases still reach the form's MouseHook, which is how the main window
// closes its pop-ups when the user presses on it while a pop-up has it disabled. Input made while
// the gate is shut and the program does not pump (a press on a cell during a long sort) waits in
// the window system's queues; opening the gate first takes it off them and drops it, so that no
// press made on the old picture acts on the new one.
//
// During long work (host::LongWork) every form drops its input, whatever its gate, and a close
// from the window's frame is held until the work is over (see platform/host/long_work.md).
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QEventLoop;

namespace kyx::ui {

// Show styles.
inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;
// Window states.
inline constexpr int vbNormal = 0;
inline constexpr int vbMinimized = 1;
inline constexpr int vbMaximized = 2;
// Unload modes (UnloadMode argument of Form_QueryUnload).
inline constexpr int vbFormControlMenu = 0;  // the user closed the window
inline constexpr int vbFormCode = 1;         // Unload from code
inline constexpr int vbAppWindows = 2;       // the session ends
inline constexpr int vbAppTaskManager = 3;

// A press or release seen on a form, gated or not (the main window's window-procedure hook).
struct FormMouse {
  bool press = true;    // false for a release
  int button = 0;       // vbLeftButton, vbRightButton, vbMiddleButton
  int shift = 0;        // vbShiftMask | vbCtrlMask | vbAltMask
  QPoint screen;        // pointer position in screen pixels
};

class KyForm : public QWidget {
 public:
  // `name` is the form's name as the system's code spells it ("frmBase"), Windows-1252.
  explicit KyForm(std::string_view name, QWidget* parent = nullptr);
  ~KyForm() override;
  KyForm(const KyForm&) = delete;
  KyForm& operator=(const KyForm&) = delete;

  const std::string& Name() const { return name_; }

  // Placement of the outer frame, in twips.
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void SetLeft(double twips);
  void SetTop(double twips);
  void SetWidth(double twips);
  void SetHeight(double twips);
  void Move(double left, double top, double width = -1, double height = -1);
  // The inside in pixels.
  int ScaleWidth() const { return width(); }
  int ScaleHeight() const { return height(); }

  std::string Caption() const;
  void SetCaption(std::string_view cp1252);
  int WindowState() const;
  void SetWindowState(int state);
  // Back colour as an OLE colour (system colours allowed).
  uint32_t BackColor() const { return back_colour_; }
  void SetBackColor(uint32_t ole);

  // A 32-bit handle that names the window for the system's code (stable for the form's life).
  int32_t hWnd() const { return hwnd_; }
  // The form with that handle, or nullptr.
  static KyForm* FromHwnd(int32_t hwnd);

  // The input gate (see above). Never dims the window.
  bool Enabled() const { return gate_open_; }
  void SetEnabled(bool enabled);

  bool Visible() const { return isVisible(); }
  void SetVisible(bool v) { v ? Show() : Hide(); }
  // Loads the form when needed and shows it; vbModal runs a local message loop until the form
  // is hidden or unloaded, with the other windows blocked.
  void Show(int style = vbModeless);
  void Hide();
  // Runs Form_Load once (the form's global instance calls it right after construction).
  void Load();
  bool Loaded() const { return loaded_; }
  // Asks Form_QueryUnload and Form_Unload, either of which may cancel; then hides the form and
  // releases its global instance (the object is deleted later, outside the running handler).
  // Returns false when cancelled.
  bool Unload(int unload_mode = vbFormCode);

  int MousePointer() const { return pointer_; }
  void SetMousePointer(int shape);
  void SetFocus();
  void ZOrder(int position = 0);
  void Refresh() { repaint(); }

  // When set, Form_KeyDown sees every key of the form before its controls; setting KeyCode to 0
  // there keeps the key from the control.
  bool KeyPreview() const { return key_preview_; }

  // The program's main window: a close of it during long work ends the program once the work
  // has stopped (host::LongWork::HoldClose); any other form's close waits for the work's end.
  bool EndsProgram() const { return ends_program_; }
  void SetEndsProgram(bool v) { ends_program_ = v; }
  // A control that stops the form's own long work (a download's "Annulla") takes its input
  // during it, as the form's gate allows.
  void SetLiveDuringWork(QWidget* control);
  bool LiveDuringWork(const QObject* watched) const;
  // What Enter and Esc do in the form when the control with the focus leaves them (a text box, a
  // list), as a desktop user expects of a dialog: its main button, and close or cancel. Unset,
  // the keys do nothing more than before.
  std::function<void()> DefaultAction;
  std::function<void()> CancelAction;

  // Set by a form whose long work the user may stop: a close of the form during long work calls
  // it, and when it answers true (its work is running and will stop at its next safe point) the
  // form stays; otherwise the close is held as any other.
  std::function<bool()> CloseStopsWork;
  void SetKeyPreview(bool v) { key_preview_ = v; }

  // Outer size limits: at least min_twips (turned into pixels, rounded half to even), at most
  // max_px pixels; 0 leaves a bound free.
  void SetSizeLimits(double min_width_twips, double min_height_twips, int max_width_px,
                     int max_height_px);

  // Called on every mouse press and release on the form or its controls, whether or not the gate
  // is open, before the control sees it. A double click is not a press here.
  std::function<void(KyForm& form, const FormMouse& mouse)> MouseHook;
  // Called on a wheel turn over the open form with the wheel's key flags, notches and screen
  // position; returning true keeps the turn from the control under the pointer.
  std::function<bool(int keys, int notches, int x, int y)> WheelHook;
  // Program-wide: called with the active form when F1 is pressed in any open form (context help).
  static std::function<void(KyForm& active)>& HelpHook();

  // The active form (the one with the keyboard focus), or nullptr.
  static KyForm* ActiveForm();
  // The loaded forms, in the order they were loaded (the Forms collection).
  static std::vector<KyForm*> Forms();

  // Events of the form, overridden by each form.
  virtual void Form_Load() {}
  virtual void Form_Activate() {}
  virtual void Form_Resize() {}
  virtual void Form_QueryUnload(int16_t& Cancel, int UnloadMode) {
    (void)Cancel;
    (void)UnloadMode;
  }
  virtual void Form_Unload(int16_t& Cancel) { (void)Cancel; }
  virtual void Form_KeyDown(int& KeyCode, int Shift) {
    (void)KeyCode;
    (void)Shift;
  }

  // Set by the global instance: called once when the form is unloaded or destroyed.
  std::function<void()> on_released;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class InputGate;
  void apply_size_limits();
  void release();

  std::string name_;
  int32_t hwnd_;
  bool gate_open_ = true;
  bool draining_ = false;      // opening: the input queued while shut is being dropped
  bool open_after_drain_ = false;
  bool loaded_ = false;
  bool unloading_ = false;
  bool key_preview_ = false;
  bool ends_program_ = false;
  bool close_held_ = false;
  std::vector<QPointer<QWidget>> live_;  // a close that arrived during long work waits for its end
  int pointer_ = 0;
  uint32_t back_colour_ = 0x8000000F;
  double min_w_twips_ = 0, min_h_twips_ = 0;
  int max_w_px_ = 0, max_h_px_ = 0;
  QEventLoop* modal_loop_ = nullptr;
};

}  // namespace kyx::ui
