// The printers of the system and the PDF printers, their settings and their contexts.
#include <QPageLayout>
#include <QPageSize>
#include <QPrinterInfo>
#include <algorithm>
#include <cstdlib>

#include "platform/gdi/detail.h"
#include "platform/text/cp1252.h"

namespace kyx::gdi {

using detail::state;

namespace {

// Every name lookup here goes through this, so a name given in another case still finds the listed
// printer, and the listed spelling is what gets kept.
bool Same_Name(std::string_view a, std::string_view b) {
  // Printer names compare without regard to case, as the spooler compares them.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return text::to_upper(x) == text::to_upper(y); });
}

// The PDF printers: those added by code, and "PDF" when KYX_PRINTER_PDF names a file.
std::vector<std::pair<std::string, std::string>> Pdf_Printers() {
  // The map's copy comes out sorted by name. The environment's "PDF" follows it, and is left out
  // only when a printer was added under exactly "PDF".
  std::vector<std::pair<std::string, std::string>> out(state().pdf_printers.begin(), state().pdf_printers.end());
  if (const char* f = std::getenv("KYX_PRINTER_PDF"); f && *f && !state().pdf_printers.count("PDF")) {
    out.emplace_back("PDF", f);
  }
  return out;
}

std::vector<std::string> System_Printers() {
  std::vector<std::string> out;
  // Without a GUI application no system printer is listed; Qt's UTF-8 names become Windows-1252
  // like every other name here.
  if (!detail::Fonts_Available()) return out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(text::from_utf8(n.toStdString()));
  return out;
}

// The installed printer a name stands for ("" = the default one), with its exact name.
std::optional<std::string> Resolve(std::string_view name) {
  // An empty name falls to DefaultPrinter, which may itself fall back to the first listed printer;
  // nullopt only when nothing is listed at all.
  if (name.empty()) {
    const std::string d = DefaultPrinter();
    if (d.empty()) return std::nullopt;
    return d;
  }
  for (const std::string& n : Printers()) {
    if (Same_Name(n, name)) return n;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> Printers() {
  std::vector<std::string> out = System_Printers();
  // Each name is listed once, with the spelling listed first: system printers, then PDF printers,
  // then kPdfFilePrinter.
  const auto aggiungi = [&out](const std::string& nome) {
    if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return Same_Name(n, nome); })) {
      out.push_back(nome);
    }
  };
  for (const auto& [nome, file] : Pdf_Printers()) aggiungi(nome);
  // Without fonts nothing can be drawn on any page: no printer at all.
  if (detail::Fonts_Available()) aggiungi(kPdfFilePrinter);
  return out;
}

std::function<bool(std::string& file)>& AskPdfFile() {
  // One slot for the whole program: the program installs the question by assigning to the returned
  // reference.
  static std::function<bool(std::string&)> ask;
  return ask;
}

std::string DefaultPrinter() {
  if (detail::Fonts_Available()) {
    // The system's default wins even over added PDF printers; only without one does the first of
    // Printers() stand in.
    const QString d = QPrinterInfo::defaultPrinterName();
    if (!d.isEmpty()) return text::from_utf8(d.toStdString());
  }
  // Without a default printer of the system, the first one there is.
  const std::vector<std::string> all = Printers();
  return all.empty() ? std::string() : all.front();
}

// operator[] replaces the file of an exact name; names differing only in case become two entries.
void AddPdfPrinter(const std::string& name, const std::string& file) { state().pdf_printers[name] = file; }
void RemovePdfPrinters() { state().pdf_printers.clear(); }

Handle CreateDC(std::string_view /*driver*/, std::string_view device) {
  const auto name = Resolve(device);
  if (!name || !detail::Fonts_Available()) {
    SetLastError(kErrorInvalidPrinterName);
    return 0;
  }
  detail::Context c;
  c.printer_name = *name;
  // No break, so the last match wins: with "pdf" added and KYX_PRINTER_PDF set, both match and the
  // environment's file is used.
  for (const auto& [nome, file] : Pdf_Printers()) {
    if (Same_Name(nome, *name)) c.pdf_file = file;
  }
  // The listed PDF printer asks for its file only when no PDF printer of the same name already
  // gives one.
  c.ask_pdf_file = c.pdf_file.empty() && Same_Name(*name, kPdfFilePrinter);
  if (!c.pdf_file.empty() || c.ask_pdf_file) {
    // The asked printer's output name stays unset here; StartDoc sets it once the file is chosen.
    c.device = std::make_unique<QPrinter>(QPrinter::HighResolution);
    c.device->setOutputFormat(QPrinter::PdfFormat);
    if (!c.pdf_file.empty()) c.device->setOutputFileName(QString::fromStdString(c.pdf_file));
    c.device->setResolution(600);
    c.device->setPageSize(QPageSize(QPageSize::A4));
    // A full page with zero margins makes the page rectangle the whole A4 sheet, so HORZRES at 600
    // dots per inch covers it edge to edge.
    c.device->setFullPage(true);
    c.device->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  } else {
    const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(text::to_utf8(*name)));
    // A name listed a moment ago can still fail here, when the system no longer knows it.
    if (info.isNull()) {
      SetLastError(kErrorInvalidPrinterName);
      return 0;
    }
    c.device = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  }
  return detail::Add_Printer_Context(std::move(c));
}

Handle OpenPrinter(std::string_view name) {
  const auto n = Resolve(name);
  if (!n) {
    SetLastError(kErrorInvalidPrinterName);
    return 0;
  }
  // Only the resolved name is recorded; nothing of the device is opened.
  const Handle h = state().next_printer++;
  state().printers_open.emplace(h, *n);
  return h;
}

bool ClosePrinter(Handle printer) {
  if (state().printers_open.erase(printer) == 0) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  return true;
}

bool GetDeviceMode(Handle printer, DeviceMode* out) {
  if (!out || !state().printers_open.count(printer)) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  *out = DeviceMode{};
  return true;
}

bool ValidateDeviceMode(Handle printer, DeviceMode* mode) {
  if (!mode || !state().printers_open.count(printer)) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  // For example Copies 0 becomes 1, and Orientation 3 becomes portrait.
  if (mode->Copies < 1) mode->Copies = 1;
  if (mode->Orientation != DMORIENT_LANDSCAPE) mode->Orientation = DMORIENT_PORTRAIT;
  return true;
}

bool ResetDC(Handle dc, const DeviceMode& mode) {
  auto it = state().contexts.find(dc);
  // Settings change only between documents; an open document refuses them with the invalid-handle
  // error.
  if (it == state().contexts.end() || !it->second.printer || it->second.in_document) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  QPrinter& p = *it->second.device;
  if (mode.Fields & DM_ORIENTATION) {
    p.setPageOrientation(mode.Orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
  }
  // Fields not flagged leave the printer as it is; flagged copies below 1 still become 1.
  if (mode.Fields & DM_COPIES) p.setCopyCount(std::max<int>(1, mode.Copies));
  return true;
}

}  // namespace kyx::gdi
