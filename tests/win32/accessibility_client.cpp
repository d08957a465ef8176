// A screen reader's view of the real program, from another process as NVDA
// or JAWS has it: the client area's tree read through MSAA
// (AccessibleObjectFromWindow), a whole task done through default actions
// alone, and the change events a reader listens to (SetWinEventHook).
// FRACTIONS_PROGRAM names the program to start, FRACTIONS_OPERATION is
// "add" or "sub"; FRACTIONS_TEST_SCALE_QUARTERS=8 where the desktop is at
// 200 %, and every place is then twice the design's.
#include <gtest/gtest.h>

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on
#include <oleacc.h>
#include <psapi.h>

#include <cstdlib>
#include <cwctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::wstring Widen(const char* s) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return w;
}

std::string Narrow(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

VARIANT Child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// Hands this thread's messages on (the out-of-context events come as
// messages) until `done` holds or five seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 5000) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  return true;
}

// Whether a process has loaded a library of this name (lower case).
bool Loaded(HANDLE process, const std::wstring& name) {
  HMODULE modules[512];
  DWORD bytes = 0;
  if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return false;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE); ++i) {
    wchar_t base[MAX_PATH] = {};
    GetModuleBaseNameW(process, modules[i], base, MAX_PATH);
    std::wstring b(base);
    for (wchar_t& c : b) c = static_cast<wchar_t>(std::towlower(c));
    if (b == name) return true;
  }
  return false;
}

struct Heard {
  DWORD event;
  long child;
  bool operator==(const Heard& o) const { return event == o.event && child == o.child; }
};

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const char* program = std::getenv("FRACTIONS_PROGRAM");
    ASSERT_NE(program, nullptr) << "FRACTIONS_PROGRAM names no program";
    const char* op = std::getenv("FRACTIONS_OPERATION");
    add_ = op == nullptr || std::string(op) == "add";
    // A path of the build's own file system is on Wine's drive Z:.
    std::wstring path = Widen(program);
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &process_))
        << "cannot start " << program;
    WaitForInputIdle(process_.hProcess, 10000);
    ASSERT_TRUE(PumpUntil([this] {
      hwnd_ = FindForm();
      return hwnd_ != nullptr && IsWindowVisible(hwnd_);
    })) << "the program shows no window";
    for (const wchar_t* library : {L"oleacc.dll", L"ole32.dll", L"combase.dll"}) {
      if (Loaded(process_.hProcess, library)) loaded_at_start_.push_back(Narrow(library));
    }
    ASSERT_TRUE(
        SUCCEEDED(AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_CLIENT),
                                             IID_IAccessible, reinterpret_cast<void**>(&acc_))));
    current_ = this;
    hook_ = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_OBJECT_NAMECHANGE, nullptr, OnEvent,
                            process_.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook_, nullptr);
  }

  void TearDown() override {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    current_ = nullptr;
    if (acc_ != nullptr) acc_->Release();
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 1);
      }
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    CoUninitialize();
  }

  struct Search {
    DWORD pid;
    HWND found;
  };
  static BOOL CALLBACK FindIn(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (pid == s->pid && std::wstring(cls) == L"FractionsForm") {
      s->found = hwnd;
      return FALSE;
    }
    return TRUE;
  }
  HWND FindForm() const {
    Search search{process_.dwProcessId, nullptr};
    EnumWindows(FindIn, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child,
                               DWORD, DWORD) {
    if (current_ == nullptr || hwnd != current_->hwnd_ || object != OBJID_CLIENT) return;
    if (event == EVENT_SYSTEM_ALERT || event == EVENT_OBJECT_NAMECHANGE) {
      current_->heard_.push_back(Heard{event, child});
    }
  }

  long Count() {
    long n = 0;
    EXPECT_EQ(acc_->get_accChildCount(&n), S_OK);
    return n;
  }
  std::string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long id) {
    BSTR b = nullptr;
    const HRESULT hr = (acc_->*get)(Child(id), &b);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << "child " << id;
    std::string s = b != nullptr ? Narrow(b) : std::string();
    SysFreeString(b);
    return s;
  }
  std::string Name(long id) { return Text(&IAccessible::get_accName, id); }
  std::string Description(long id) { return Text(&IAccessible::get_accDescription, id); }
  long Role(long id) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(acc_->get_accRole(Child(id), &v), S_OK);
    return v.vt == VT_I4 ? v.lVal : -1;
  }
  // The child named `name`, the first in reading order.
  long Find(const std::string& name) {
    for (long id = 1; id <= Count(); ++id)
      if (Name(id) == name) return id;
    ADD_FAILURE() << "no child named " << name;
    return -1;
  }
  // Presses a button by its default action and waits until `done` holds.
  void Press(long id, const std::function<bool()>& done) {
    ASSERT_EQ(acc_->accDoDefaultAction(Child(id)), S_OK) << Name(id);
    ASSERT_TRUE(PumpUntil(done)) << "nothing came of pressing " << Name(id);
  }
  void PressKeys(const std::string& digits, long line) {
    for (char d : digits) {
      const std::string before = Name(line);
      Press(Find(std::string(1, d)), [&] { return Name(line) != before; });
    }
  }

  bool add_ = true;
  PROCESS_INFORMATION process_{};
  HWND hwnd_ = nullptr;
  IAccessible* acc_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<Heard> heard_;
  std::vector<std::string> loaded_at_start_;
  static inline Reader* current_ = nullptr;
};

// The task as the line reads it: "a/d + b/d = (a + b)/d = …/d".
struct Task {
  int a = 0, b = 0, d = 0;
};
Task ParseLine(const std::string& line) {
  const std::wstring w = Widen(line.c_str());
  std::vector<int> numbers;
  for (std::size_t i = 0; i < w.size();) {
    if (!std::iswdigit(w[i])) {
      ++i;
      continue;
    }
    int v = 0;
    while (i < w.size() && std::iswdigit(w[i])) v = v * 10 + (w[i++] - L'0');
    numbers.push_back(v);
  }
  Task t;
  if (numbers.size() >= 4) t = Task{numbers[0], numbers[2], numbers[1]};
  return t;
}

// The accessibility and COM libraries wait for the first client's request.
TEST_F(Reader, LibrariesLoadOnTheFirstRequestOnly) {
  EXPECT_EQ(loaded_at_start_, std::vector<std::string>{});
  EXPECT_TRUE(Loaded(process_.hProcess, L"oleacc.dll"));
}

TEST_F(Reader, TheTreeInReadingOrderWithRolesNamesAndPlaces) {
  const std::string sign = add_ ? "+" : "\u2212";
  struct Row {
    long role;
    std::string name, description;
  };
  const std::vector<Row> expected = {
      {ROLE_SYSTEM_GROUPING,
       add_ ? "Сложение дробей с одинаковыми знаменателями"
            : "Вычитание дробей с одинаковыми знаменателями",
       ""},
      {ROLE_SYSTEM_GRAPHIC, "рисунок", "мальчик пишет на доске большим карандашом"},
      {ROLE_SYSTEM_STATICTEXT, "", ""},  // the line: read below, the task is random
      {ROLE_SYSTEM_GROUPING, add_ ? "сумма" : "разность", ""},
      {ROLE_SYSTEM_STATICTEXT, "", ""},  // the verdict, empty until a check
      {ROLE_SYSTEM_PUSHBUTTON, "5", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "6", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "7", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "8", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "9", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "0", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "1", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "2", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "3", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "4", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "<<<", "стереть ответ"},
      {ROLE_SYSTEM_PUSHBUTTON, "проверка", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "сократить", ""},
      {ROLE_SYSTEM_STATICTEXT, "задания: 1", ""},
      {ROLE_SYSTEM_STATICTEXT, "ошибки: 0", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "Далее", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "Сброс", ""},
      {ROLE_SYSTEM_PUSHBUTTON, "Закрыть", ""},
  };
  EXPECT_EQ(Role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(Name(CHILDID_SELF), "Обыкновенные дроби");
  ASSERT_EQ(Count(), static_cast<long>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const long id = static_cast<long>(i) + 1;
    SCOPED_TRACE(expected[i].name.empty() ? std::to_string(id) : expected[i].name);
    EXPECT_EQ(Role(id), expected[i].role);
    if (id != 3) {
      EXPECT_EQ(Name(id), expected[i].name);
    }
    EXPECT_EQ(Description(id), expected[i].description);
    // Push buttons, and only they, have a default action.
    BSTR action = nullptr;
    const HRESULT hr = acc_->get_accDefaultAction(Child(id), &action);
    EXPECT_EQ(hr == S_OK && action != nullptr, expected[i].role == ROLE_SYSTEM_PUSHBUTTON);
    SysFreeString(action);
    // Simple elements, each an id of the client area's object.
    IDispatch* object = nullptr;
    EXPECT_EQ(acc_->get_accChild(Child(id), &object), S_FALSE);
    // In reading order, forwards and back.
    VARIANT next;
    VariantInit(&next);
    if (acc_->accNavigate(NAVDIR_NEXT, Child(id), &next) == S_OK) {
      EXPECT_EQ(next.lVal, id + 1);
    } else {
      EXPECT_EQ(id, Count());
    }
  }
  const std::string line = Name(3);
  const Task task = ParseLine(line);
  EXPECT_EQ(line, std::to_string(task.a) + "/" + std::to_string(task.d) + " " + sign + " " +
                      std::to_string(task.b) + "/" + std::to_string(task.d) + " = (" +
                      std::to_string(task.a) + " " + sign + " " + std::to_string(task.b) + ")/" +
                      std::to_string(task.d) + " = \u2026/" + std::to_string(task.d));

  // The client area's parent is the window's own object, the system's.
  IDispatch* parent = nullptr;
  ASSERT_EQ(acc_->get_accParent(&parent), S_OK);
  ASSERT_NE(parent, nullptr);
  IAccessible* window = nullptr;
  ASSERT_EQ(parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&window)), S_OK);
  HWND of = nullptr;
  EXPECT_EQ(WindowFromAccessibleObject(window, &of), S_OK);
  EXPECT_EQ(of, hwnd_);
  window->Release();
  parent->Release();

  // The key "5" where the design puts it (5, 40 in the keypad at 445, 180
  // in the outer box at 8, 8), in screen pixels; and found there.
  const char* quarters = std::getenv("FRACTIONS_TEST_SCALE_QUARTERS");
  const int k = quarters != nullptr && std::atoi(quarters) == 8 ? 2 : 1;
  POINT corner{0, 0};
  ClientToScreen(hwnd_, &corner);
  const long five = Find("5");
  long x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(acc_->accLocation(&x, &y, &w, &h, Child(five)), S_OK);
  EXPECT_EQ(x, corner.x + 458 * k);
  EXPECT_EQ(y, corner.y + 228 * k);
  EXPECT_EQ(w, 23 * k);
  EXPECT_EQ(h, 20 * k);
  VARIANT hit;
  VariantInit(&hit);
  ASSERT_EQ(acc_->accHitTest(x + w / 2, y + h / 2, &hit), S_OK);
  EXPECT_EQ(hit.vt, VT_I4);
  EXPECT_EQ(hit.lVal, five);
  // On the board, away from the line: the picture.
  ASSERT_EQ(acc_->accHitTest(corner.x + 40 * k, corner.y + 200 * k, &hit), S_OK);
  EXPECT_EQ(hit.lVal, 2);
}

TEST_F(Reader, ATaskDoneThroughTheTreeAloneAndHeard) {
  const long line = 3, verdict = 5;
  const long errors = Find("ошибки: 0"), tasks = Find("задания: 1");
  const Task task = ParseLine(Name(line));
  ASSERT_GT(task.d, 0) << Name(line);
  const std::string right = std::to_string(add_ ? task.a + task.b : task.a - task.b);

  PressKeys(right, line);
  EXPECT_NE(Name(line).find("= " + right + "/" + std::to_string(task.d)), std::string::npos)
      << Name(line);
  heard_.clear();
  Press(Find("проверка"), [&] { return Name(verdict) == "верно"; });
  // The verdict's new name, then the verdict again as an alert.
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 2; }));
  EXPECT_EQ(heard_, (std::vector<Heard>{{EVENT_OBJECT_NAMECHANGE, verdict},
                                        {EVENT_SYSTEM_ALERT, verdict}}));
  EXPECT_EQ(Name(errors), "ошибки: 0");
  EXPECT_EQ(Name(tasks), "задания: 1");

  // A wrong answer: the answer cleared, a digit it does not end in.
  Press(Find("<<<"), [&] { return Name(line).find("\u2026/") != std::string::npos; });
  const std::string wrong = right == "9" ? "8" : "9";
  PressKeys(wrong, line);
  heard_.clear();
  Press(Find("проверка"), [&] { return Name(verdict) == "ошибка"; });
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 3; }));
  EXPECT_EQ(Name(errors), "ошибки: 1");
  EXPECT_EQ(heard_, (std::vector<Heard>{{EVENT_OBJECT_NAMECHANGE, verdict},
                                        {EVENT_OBJECT_NAMECHANGE, errors},
                                        {EVENT_SYSTEM_ALERT, verdict}}));

  // The next task, then "Закрыть" ends the program as a click does.
  Press(Find("Далее"), [&] { return Name(tasks) == "задания: 2"; });
  EXPECT_EQ(Name(verdict), "");
  ASSERT_EQ(acc_->accDoDefaultAction(Child(Find("Закрыть"))), S_OK);
  ASSERT_TRUE(
      PumpUntil([&] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }));
  DWORD code = 1;
  GetExitCodeProcess(process_.hProcess, &code);
  EXPECT_EQ(code, 0u);
}

}  // namespace
