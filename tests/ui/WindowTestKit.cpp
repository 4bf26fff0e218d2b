// WindowTestKit: the test fixture that opens the real main window and reads back what it shows.
#include "WindowTestKit.h"

#include <commctrl.h>
#include <shlobj.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "base/Utf16.h"
#include "settings/StoredSettings.h"
#include "ui/Menu.h"

namespace sequora::test {

namespace {

// Drives the real main window from a test and reads its state back through window messages. The
// fixture installs hooks and temporary folders in SetUp, Open stores settings and builds the two
// forms, and TearDown takes it all down again. Posted input is handled only when the queue is
// pumped, so the key helpers and PumpUntil go through PumpPending, which runs the shared
// application object's message processing. The data objects play the part of a drag source, and
// TWatcher lets a test look at the window while other code is pumping.
constexpr DWORD kIdleBudgetMs = 10000;

// The one application object of the test program, started once as the program starts it.
ui::TApplication& TestApplication() {
  // Made on the first call and never deleted, so its destructor does not run among the static
  // destructors at exit.
  static ui::TUiSession* session = new ui::TUiSession("Sequora");
  (void)session;
  return ui::Application();
}

// A data object offering one format in an HGLOBAL.
class TSingleFormatData final : public IDataObject {
 public:
  TSingleFormatData(CLIPFORMAT format, std::vector<char> bytes)
      : format_(format), bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    // The count is kept in a local because refs_ is gone once the object has deleted itself.
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(GlobalLock(copy), bytes_.data(), bytes_.size());
    GlobalUnlock(copy);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    // With no release object named, the receiver owns the block and frees it with
    // ReleaseStgMedium; each call therefore hands out a fresh copy and bytes_ stays untouched.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // tymed is a set of bits, so a request that allows several media is accepted as long as
    // HGLOBAL is among them.
    if (!format || format->cfFormat != format_ || !(format->tymed & TYMED_HGLOBAL))
      return DV_E_FORMATETC;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // COM wants the target device cleared even when the call fails, or the caller could try to
    // free a stray pointer.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }

 private:
  // Starts at one: whoever calls NewFileListData or NewTextData holds that reference and must
  // release it.
  std::atomic<ULONG> refs_{1};
  CLIPFORMAT format_;
  std::vector<char> bytes_;
};

}  // namespace

void PumpPending(bool* quitSeen) {
  // The flag is only ever raised, so one variable, set to false by the caller, can gather a quit
  // over several calls.
  if (!TestApplication().ProcessMessages() && quitSeen) *quitSeen = true;
}

bool PumpUntil(const std::function<bool()>& done, bool* quitSeen) {
  DWORD waited = 0;
  while (true) {
    PumpPending(quitSeen);
    if (done()) return true;
    if (waited >= kIdleBudgetMs) return false;
    // Wait for the next message (timers included), not for a fixed time.
    DWORD start = GetTickCount();
    // The wait ends after 50 ms even without a message, so a condition that changes silently is
    // still checked again.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    // Only waiting counts towards the budget, not the handling of messages. Each turn adds at
    // least 1, since the tick count may not move during a short wait and a steady stream of
    // messages could otherwise keep the loop going for ever.
    waited += std::max<DWORD>(1, GetTickCount() - start);
  }
}

std::string CellText(HWND listView, int row, int column) {
  wchar_t buffer[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 1024;
  SendMessageW(listView, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Narrow(buffer);
}

std::vector<std::string> Column(HWND listView, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < RowCount(listView); ++row)
    texts.push_back(CellText(listView, row, column));
  return texts;
}

std::string PanelText(HWND statusBar, int panel) {
  // The low word is the length without the closing NUL, the high word the drawing style; hence the
  // mask here and the extra character below.
  int length = LOWORD(SendMessageW(statusBar, SB_GETTEXTLENGTHW, panel, 0));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(statusBar, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(text.data()));
  text.resize(wcslen(text.c_str()));
  return Narrow(text);
}

int RowCount(HWND listView) { return ListView_GetItemCount(listView); }

void SelectRows(HWND listView, const std::vector<int>& rows) {
  // Index -1 means every row, so the old selection is cleared first and exactly the given rows end
  // up selected.
  ListView_SetItemState(listView, -1, 0, LVIS_SELECTED);
  for (int row : rows) ListView_SetItemState(listView, row, LVIS_SELECTED, LVIS_SELECTED);
}

void PressKey(HWND target, UINT virtualKey, bool* quitSeen) {
  UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  // The low word is the repeat count, the scan code starts at bit 16, and bits 30 and 31 mark a
  // key that was down and is now released. For Enter, scan code 0x1C, the pair is 0x001C0001 and
  // 0xC01C0001.
  PostMessageW(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
  PumpPending(quitSeen);
}

void PressKeyWith(HWND target, std::initializer_list<UINT> modifiers, UINT virtualKey,
                  bool* quitSeen) {
  BYTE before[256] = {};
  GetKeyboardState(before);
  BYTE held[256];
  std::memcpy(held, before, sizeof held);
  // The high bit of a key's byte means it is down. PressKey pumps before it returns, so the key is
  // handled while this table is in force, and the old one is put back only afterwards.
  for (UINT modifier : modifiers) held[modifier] = 0x80;
  SetKeyboardState(held);
  PressKey(target, virtualKey, quitSeen);
  SetKeyboardState(before);
}

void TypeChars(HWND target, const std::wstring& text) {
  for (wchar_t ch : text) SendMessageW(target, WM_CHAR, ch, 1);
}

IDataObject* NewFileListData(const std::vector<std::wstring>& paths) {
  std::wstring names;
  // Each path ends in a NUL and one more closes the list: "a" and "b" become a, NUL, b, NUL, NUL.
  for (const auto& path : paths) names += path + L'\0';
  names += L'\0';
  if (paths.empty()) names += L'\0';  // an empty list still ends in two NULs
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::vector<char> bytes(sizeof(header) + names.size() * sizeof(wchar_t));
  std::memcpy(bytes.data(), &header, sizeof(header));
  std::memcpy(bytes.data() + sizeof(header), names.data(), names.size() * sizeof(wchar_t));
  return new TSingleFormatData(CF_HDROP, std::move(bytes));
}

IDataObject* NewTextData(const std::wstring& text) {
  std::vector<char> bytes((text.size() + 1) * sizeof(wchar_t));
  std::memcpy(bytes.data(), text.c_str(), bytes.size());
  return new TSingleFormatData(CF_UNICODETEXT, std::move(bytes));
}

TWatcher::TWatcher(std::function<void()> seen) : seen_(std::move(seen)) {
  // The class is registered once per process; later watchers reuse the atom, as a second
  // registration of the same name would fail.
  static const ATOM watcherClass = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"SequoraTestWatcher";
    return RegisterClassW(&windowClass);
  }();
  window_ = CreateWindowW(MAKEINTATOM(watcherClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Destroying the window also drops its messages still in the queue, so none can reach the watcher
// afterwards.
TWatcher::~TWatcher() { DestroyWindow(window_); }

void TWatcher::Post() const { PostMessageW(window_, WM_APP, 0, 0); }

LRESULT CALLBACK TWatcher::Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* watcher = reinterpret_cast<TWatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The pointer is stored only after CreateWindowW returns, so messages sent during creation find
  // null and take the default path.
  if (msg == WM_APP && watcher) {
    watcher->seen_();
    return 0;
  }
  return DefWindowProcW(window, msg, wParam, lParam);
}

TRowPaint AskRowPaint(const TMainForm& form, int row, COLORREF textBefore) {
  NMLVCUSTOMDRAW draw{};
  draw.nmcd.hdr =
      NMHDR{form.ListView(), static_cast<UINT_PTR>(kIdListView), static_cast<UINT>(NM_CUSTOMDRAW)};
  draw.nmcd.hdc = GetDC(form.ListView());
  draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(row);
  draw.clrText = textBefore;
  TRowPaint paint;
  paint.Answer =
      SendMessageW(form.Handle(), WM_NOTIFY, kIdListView, reinterpret_cast<LPARAM>(&draw));
  paint.TextColor = draw.clrText;
  LOGFONTW font{};
  // The font must be read before ReleaseDC, while whatever the window selected in its answer is
  // still in the device context.
  GetObjectW(GetCurrentObject(draw.nmcd.hdc, OBJ_FONT), sizeof(font), &font);
  paint.Bold = font.lfWeight >= FW_BOLD;
  ReleaseDC(form.ListView(), draw.nmcd.hdc);
  return paint;
}

void StoreDesignSettings() {
  ClearSettings();
  StoreNaming({"0", "0", "1", "EditBase", "", "", false, "Yes"});
}

void MainWindowTest::SetUpTestSuite() { TestApplication(); }

void MainWindowTest::SetUp() {
  auto& app = TestApplication();
  app.ErrorBoxHook = [this](const std::string&, const std::string& text) {
    errorBoxes_.push_back(text);
  };
  app.BeepHook = [this] { ++beeps_; };
  // Answers 0 for any popup menu, as when nothing is chosen.
  ui::TPopupMenu::TrackHook = [](HMENU) -> UINT { return 0; };
  temp_.emplace();
  dir_ = temp_->Path();
  state_.emplace();
  SetEnvironmentVariableW(L"LOCALAPPDATA", state_->Path().wstring().c_str());
}

void MainWindowTest::TearDown() {
  // The box goes before the window that owns it. Hooks are cleared only after both are gone and
  // the queue is pumped, so late errors and beeps are still captured; they must be cleared, since
  // two of them hold this fixture's address.
  aboutBox_.reset();
  form_.reset();
  PumpPending();
  auto& app = TestApplication();
  app.ErrorBoxHook = nullptr;
  app.BeepHook = nullptr;
  ui::TPopupMenu::TrackHook = nullptr;
  temp_.reset();
  state_.reset();
}

TMainForm& MainWindowTest::Open(const std::vector<std::string>& args) {
  // Has to come before the window is constructed for it to find these values.
  if (!openWithStoredSettings_) StoreDesignSettings();
  form_ = std::make_unique<TMainForm>(args);
  MainForm = form_.get();
  aboutBox_ = std::make_unique<TAboutBox>();
  AboutBox = aboutBox_.get();
  form_->Show(SW_SHOWNORMAL);
  HWND window = form_->Handle();
  EXPECT_TRUE(PumpUntil([window] { return IsWindowVisible(window) != FALSE; }));
  return *form_;
}

std::vector<std::string> MainWindowTest::MakeFiles(const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const auto& name : names) paths.push_back(temp_->Write(name, name));
  return paths;
}

std::string MainWindowTest::PathOf(const std::string& name) const { return *temp_ / name; }

bool MainWindowTest::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / test::FsPath(name));
}

}  // namespace sequora::test
