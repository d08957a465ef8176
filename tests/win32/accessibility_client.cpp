// A screen reader's view of the real program, from another process as NVDA
// or JAWS has it: the client area's tree read through MSAA
// (AccessibleObjectFromWindow), a whole task done through default actions
// alone, the change events a reader listens to (SetWinEventHook), and, with
// the system's screen-reader flag set as a reader sets it, the whole drill
// from keys sent as a keyboard sends them (SendInput).
// FRACTIONS_PROGRAM names the program to start, FRACTIONS_OPERATION is
// "add" or "sub"; FRACTIONS_TEST_SCALE_QUARTERS=8 where the desktop is at
// 200 %, and every place is then twice the design's. The flag is the Wine
// server's, seen by every program it runs: the KeyboardReader cases run only
// where FRACTIONS_OWN_WINE_SERVER=1 says the server is theirs alone.
#include <gtest/gtest.h>

// clang-format off
#include <windows.h>  // before every other Windows header
// clang-format on
#include <oleacc.h>
#include <psapi.h>

#include <cstdlib>
#include <cwctype>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Newer than the headers of the build.
constexpr DWORD kLiveRegionChanged = 0x8019;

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
// messages) until `done` holds or ten seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 10000) return false;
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

std::string WindowText(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return Narrow(text);
}

std::string ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return Narrow(name);
}

struct Heard {
  DWORD event;
  long child;
  bool operator==(const Heard& o) const { return event == o.event && child == o.child; }
};
std::ostream& operator<<(std::ostream& out, const Heard& h) {
  const char* name = h.event == EVENT_SYSTEM_ALERT        ? "ALERT"
                     : h.event == EVENT_OBJECT_NAMECHANGE ? "NAMECHANGE"
                     : h.event == EVENT_OBJECT_FOCUS      ? "FOCUS"
                     : h.event == kLiveRegionChanged      ? "LIVEREGIONCHANGED"
                                                          : "?";
  return out << name << "(" << h.child << ")";
}

// The task as the reader hears it: "19 дробь 11 минус 10 дробь 11 ...".
struct Task {
  int a = 0, b = 0, d = 0;
};
Task ParseTask(const std::string& spoken) {
  const std::wstring w = Widen(spoken.c_str());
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

// The program, started and read as a reader reads it. Every node answers to
// minus its index in the tree through the client area's object, as the
// change events name it.
class Program : public ::testing::Test {
 protected:
  void Start() {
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
    current_ = this;
    hook_ = SetWinEventHook(EVENT_SYSTEM_ALERT, kLiveRegionChanged, nullptr, OnEvent,
                            process_.dwProcessId, 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook_, nullptr);
    ASSERT_TRUE(
        SUCCEEDED(AccessibleObjectFromWindow(hwnd_, static_cast<DWORD>(OBJID_CLIENT),
                                             IID_IAccessible, reinterpret_cast<void**>(&acc_))));
    nodes_ = 1 + Descendants(acc_);
    task_ = Find(add_ ? "плюс" : "минус", true);
    answer_ = Find("ответ:", true);
    verdict_ = answer_ - 2;  // the keypad's first child, after the keypad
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
    std::string cls;
    std::vector<HWND> found;
  };
  static BOOL CALLBACK FindIn(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<Search*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == s->pid && ClassOf(hwnd) == s->cls && IsWindowVisible(hwnd)) s->found.push_back(hwnd);
    return TRUE;
  }
  std::vector<HWND> Windows(const std::string& cls) const {
    Search search{process_.dwProcessId, cls, {}};
    EnumWindows(FindIn, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  HWND FindForm() const {
    const std::vector<HWND> forms = Windows("FractionsForm");
    return forms.empty() ? nullptr : forms.front();
  }
  // The program's error boxes on the screen.
  std::vector<HWND> Boxes() const { return Windows("#32770"); }

  static void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child,
                               DWORD, DWORD) {
    if (current_ == nullptr || hwnd != current_->hwnd_ || object != OBJID_CLIENT) return;
    if (event == EVENT_SYSTEM_ALERT || event == EVENT_OBJECT_NAMECHANGE ||
        event == EVENT_OBJECT_FOCUS || event == kLiveRegionChanged) {
      current_->heard_.push_back(Heard{event, child});
    }
  }
  // The events heard since the last call; with `only`, of that kind alone.
  std::vector<Heard> TakeHeard(DWORD only = 0) {
    std::vector<Heard> out;
    for (const Heard& h : heard_) {
      if (only == 0 || h.event == only) out.push_back(h);
    }
    log_.insert(log_.end(), heard_.begin(), heard_.end());
    heard_.clear();
    return out;
  }

  static long Descendants(IAccessible* object) {
    long count = 0, total = 0;
    if (object->get_accChildCount(&count) != S_OK) return 0;
    for (long i = 1; i <= count; ++i) {
      IDispatch* child = nullptr;
      if (object->get_accChild(Child(i), &child) != S_OK || child == nullptr) continue;
      IAccessible* acc = nullptr;
      if (SUCCEEDED(child->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&acc)))) {
        total += 1 + Descendants(acc);
        acc->Release();
      }
      child->Release();
    }
    return total;
  }

  std::string Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*), long id,
                   IAccessible* of = nullptr) {
    BSTR b = nullptr;
    const HRESULT hr = ((of != nullptr ? of : acc_)->*get)(Child(id), &b);
    EXPECT_TRUE(hr == S_OK || hr == S_FALSE) << "child " << id;
    std::string s = b != nullptr ? Narrow(b) : std::string();
    SysFreeString(b);
    return s;
  }
  std::string Name(long id, IAccessible* of = nullptr) {
    return Text(&IAccessible::get_accName, id, of);
  }
  std::string Description(long id) { return Text(&IAccessible::get_accDescription, id); }
  long Role(long id, IAccessible* of = nullptr) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ((of != nullptr ? of : acc_)->get_accRole(Child(id), &v), S_OK);
    return v.vt == VT_I4 ? v.lVal : -1;
  }
  long State(long id) {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(acc_->get_accState(Child(id), &v), S_OK);
    return v.vt == VT_I4 ? v.lVal : -1;
  }
  // The node named `name` (or whose name has it, with `part`), the first in
  // reading order, by its id.
  long Find(const std::string& name, bool part = false) {
    for (long n = 1; n < nodes_; ++n) {
      const std::string s = Name(-n);
      if (part ? s.find(name) != std::string::npos : s == name) return -n;
    }
    ADD_FAILURE() << "no node named " << name;
    return 0;
  }
  // What get_accFocus answers, by name: "" for the client area itself,
  // "none" where it has no focus.
  std::string FocusName() {
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = acc_->get_accFocus(&v);
    if (hr != S_OK) return "none";
    if (v.vt == VT_I4) return v.lVal == CHILDID_SELF ? "" : Name(v.lVal);
    if (v.vt != VT_DISPATCH || v.pdispVal == nullptr) return "none";
    IAccessible* focus = nullptr;
    std::string name = "none";
    if (SUCCEEDED(v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&focus)))) {
      name = Name(CHILDID_SELF, focus);
      focus->Release();
    }
    v.pdispVal->Release();
    return name;
  }

  // Presses a button by its default action and waits until `done` holds.
  void Press(long id, const std::function<bool()>& done) {
    ASSERT_EQ(acc_->accDoDefaultAction(Child(id)), S_OK) << Name(id);
    ASSERT_TRUE(PumpUntil(done)) << "nothing came of pressing " << Name(id);
  }
  void PressKeys(const std::string& digits) {
    for (char d : digits) {
      const std::string before = Name(answer_);
      Press(Find(std::string(1, d)), [&] { return Name(answer_) != before; });
    }
  }
  // The answer the task wants, and one digit it is not.
  std::string RightAnswer() {
    const Task task = ParseTask(Name(task_));
    EXPECT_GT(task.d, 0) << Name(task_);
    return std::to_string(add_ ? task.a + task.b : task.a - task.b);
  }
  std::string Denominator() { return std::to_string(ParseTask(Name(task_)).d); }

  bool add_ = true;
  PROCESS_INFORMATION process_{};
  HWND hwnd_ = nullptr;
  IAccessible* acc_ = nullptr;
  long nodes_ = 0;
  long task_ = 0, answer_ = 0, verdict_ = 0;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<Heard> heard_, log_;
  std::vector<std::string> loaded_at_start_;
  static inline Program* current_ = nullptr;
};

// With no screen reader's flag: the design's mouse-only window, read and
// worked through MSAA alone.
class Reader : public Program {
 protected:
  void SetUp() override { Start(); }
};

// The accessibility and COM libraries wait for the first client's request.
TEST_F(Reader, LibrariesLoadOnTheFirstRequestOnly) {
  EXPECT_EQ(loaded_at_start_, std::vector<std::string>{});
  EXPECT_TRUE(Loaded(process_.hProcess, L"oleacc.dll"));
}

TEST_F(Reader, TheTreeInReadingOrderWithRolesNamesAndPlaces) {
  struct Row {
    int depth;  // 1: a child of the client area
    long role;
    std::string name, description;
  };
  const std::string sign = add_ ? "плюс" : "минус";
  const std::vector<Row> expected = {
      {1, ROLE_SYSTEM_GROUPING,
       add_ ? "Сложение дробей с одинаковыми знаменателями"
            : "Вычитание дробей с одинаковыми знаменателями",
       ""},
      {2, ROLE_SYSTEM_GRAPHIC, "рисунок", "мальчик пишет на доске большим карандашом"},
      {2, ROLE_SYSTEM_STATICTEXT, "", ""},  // the task: read below, it is random
      {2, ROLE_SYSTEM_STATICTEXT, "", ""},  // the answer
      {2, ROLE_SYSTEM_GROUPING, add_ ? "сумма" : "разность", ""},
      {3, ROLE_SYSTEM_ALERT, "", ""},  // the verdict, empty until a check
      {3, ROLE_SYSTEM_PUSHBUTTON, "5", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "6", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "7", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "8", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "9", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "0", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "1", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "2", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "3", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "4", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "стереть ответ", ""},
      {3, ROLE_SYSTEM_PUSHBUTTON, "проверка", ""},
      {2, ROLE_SYSTEM_PUSHBUTTON, "сократить", ""},
      {2, ROLE_SYSTEM_STATICTEXT, "задания: 1", ""},
      {2, ROLE_SYSTEM_STATICTEXT, "ошибки: 0", ""},
      {2, ROLE_SYSTEM_PUSHBUTTON, "Далее", ""},
      {2, ROLE_SYSTEM_PUSHBUTTON, "Сброс", ""},
      {2, ROLE_SYSTEM_PUSHBUTTON, "Закрыть", ""},
  };
  EXPECT_EQ(Role(CHILDID_SELF), ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(Name(CHILDID_SELF), "Обыкновенные дроби");
  ASSERT_EQ(nodes_ - 1, static_cast<long>(expected.size()));

  // Walked as a reader's object navigation walks it: into each object's
  // children and on to the next, each an object of its own whose parent is
  // the object it was found in.
  struct Step {
    IAccessible* object;
    int depth;
  };
  std::vector<Step> walk;
  std::function<void(IAccessible*, int)> visit = [&](IAccessible* parent, int depth) {
    VARIANT at;
    VariantInit(&at);
    HRESULT hr = parent->accNavigate(NAVDIR_FIRSTCHILD, Child(CHILDID_SELF), &at);
    while (hr == S_OK && at.vt == VT_DISPATCH) {
      IAccessible* object = nullptr;
      at.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
      at.pdispVal->Release();
      if (object == nullptr) return;
      IDispatch* up = nullptr;
      EXPECT_EQ(object->get_accParent(&up), S_OK);
      IAccessible* up_acc = nullptr;
      if (up != nullptr) up->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&up_acc));
      if (up_acc != nullptr) {
        EXPECT_EQ(Name(CHILDID_SELF, up_acc), Name(CHILDID_SELF, parent));
        EXPECT_EQ(Role(CHILDID_SELF, up_acc), Role(CHILDID_SELF, parent));
        up_acc->Release();
      }
      if (up != nullptr) up->Release();
      walk.push_back(Step{object, depth});
      visit(object, depth + 1);
      VariantInit(&at);
      hr = object->accNavigate(NAVDIR_NEXT, Child(CHILDID_SELF), &at);
    }
  };
  visit(acc_, 1);
  ASSERT_EQ(walk.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const long id = -static_cast<long>(i + 1);
    SCOPED_TRACE(expected[i].name.empty() ? std::to_string(id) : expected[i].name);
    EXPECT_EQ(walk[i].depth, expected[i].depth);
    EXPECT_EQ(Role(CHILDID_SELF, walk[i].object), expected[i].role);
    // The object found by navigation is the node the events name.
    EXPECT_EQ(Name(CHILDID_SELF, walk[i].object), Name(id));
    if (!expected[i].name.empty()) {
      EXPECT_EQ(Name(id), expected[i].name);
    }
    EXPECT_EQ(Description(id), expected[i].description);
    // Push buttons, and only they, have a default action.
    BSTR action = nullptr;
    const HRESULT hr = acc_->get_accDefaultAction(Child(id), &action);
    EXPECT_EQ(hr == S_OK && action != nullptr, expected[i].role == ROLE_SYSTEM_PUSHBUTTON);
    SysFreeString(action);
    // No key takes the focus while no reader runs.
    EXPECT_EQ(State(id) & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED), 0);
  }
  // Each object counts its own children, and they are its child ids too.
  long count = 0;
  EXPECT_EQ(walk[4].object->get_accChildCount(&count), S_OK);
  EXPECT_EQ(count, 13);
  EXPECT_EQ(Name(4, walk[0].object), add_ ? "сумма" : "разность");
  EXPECT_EQ(Name(13, walk[4].object), "проверка");
  for (const Step& step : walk) step.object->Release();

  const std::string d = Denominator();
  const Task task = ParseTask(Name(task_));
  EXPECT_EQ(Name(task_), std::to_string(task.a) + " дробь " + d + " " + sign + " " +
                             std::to_string(task.b) + " дробь " + d + " равно " +
                             std::to_string(task.a) + " " + sign + " " + std::to_string(task.b) +
                             ", дробь " + d + ", равно");
  EXPECT_EQ(Name(answer_), "ответ: пусто дробь " + d);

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
  // in the outer box at 8, 8), in screen pixels; and found there, inside
  // the keypad.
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
  const auto hit = [this](long px, long py) {
    VARIANT at;
    VariantInit(&at);
    std::string name = "nothing";
    if (acc_->accHitTest(px, py, &at) != S_OK) return name;
    if (at.vt == VT_DISPATCH && at.pdispVal != nullptr) {
      IAccessible* object = nullptr;
      at.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
      if (object != nullptr) name = Name(CHILDID_SELF, object);
      if (object != nullptr) object->Release();
      at.pdispVal->Release();
    }
    return name;
  };
  EXPECT_EQ(hit(x + w / 2, y + h / 2), "5");
  // On the board, away from the line: the picture.
  EXPECT_EQ(hit(corner.x + 40 * k, corner.y + 200 * k), "рисунок");
}

TEST_F(Reader, ATaskDoneThroughTheTreeAloneAndHeard) {
  const long errors = Find("ошибки: 0"), tasks = Find("задания: 1");
  const std::string right = RightAnswer(), d = Denominator();

  TakeHeard();
  PressKeys(right);
  EXPECT_EQ(Name(answer_), "ответ: " + right + " дробь " + d);
  // Each digit's answer is read as it comes.
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 2 * right.size(); }));
  EXPECT_EQ(TakeHeard(kLiveRegionChanged),
            std::vector<Heard>(right.size(), Heard{kLiveRegionChanged, answer_}));
  Press(Find("проверка"), [&] { return Name(verdict_) == "верно"; });
  // The verdict's new name, then the verdict again as an alert.
  ASSERT_TRUE(PumpUntil([&] {
    for (const Heard& h : heard_)
      if (h.event == EVENT_SYSTEM_ALERT) return true;
    return false;
  }));
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{EVENT_OBJECT_NAMECHANGE, verdict_},
                                             {EVENT_SYSTEM_ALERT, verdict_}}));
  EXPECT_EQ(Name(errors), "ошибки: 0");
  EXPECT_EQ(Name(tasks), "задания: 1");

  // A wrong answer: the answer cleared, a digit it does not end in.
  Press(Find("стереть ответ"), [&] { return Name(answer_) == "ответ: пусто дробь " + d; });
  ASSERT_TRUE(PumpUntil([&] { return !heard_.empty(); }));
  EXPECT_EQ(TakeHeard(kLiveRegionChanged), (std::vector<Heard>{{kLiveRegionChanged, answer_}}));
  const std::string wrong = right == "9" ? "8" : "9";
  PressKeys(wrong);
  TakeHeard();
  Press(Find("проверка"), [&] { return Name(verdict_) == "ошибка"; });
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 4; }));
  EXPECT_EQ(Name(errors), "ошибки: 1");
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{EVENT_OBJECT_NAMECHANGE, verdict_},
                                             {EVENT_OBJECT_NAMECHANGE, errors},
                                             {EVENT_SYSTEM_ALERT, verdict_},
                                             {kLiveRegionChanged, errors}}));

  // The next task, read as it comes; then "Закрыть" ends the program as a
  // click does.
  Press(Find("Далее"), [&] { return Name(tasks) == "задания: 2"; });
  ASSERT_TRUE(PumpUntil([&] {
    for (const Heard& h : heard_)
      if (h.event == kLiveRegionChanged) return true;
    return false;
  }));
  EXPECT_EQ(TakeHeard(kLiveRegionChanged), (std::vector<Heard>{{kLiveRegionChanged, task_}}));
  EXPECT_EQ(Name(verdict_), "");
  ASSERT_EQ(acc_->accDoDefaultAction(Child(Find("Закрыть"))), S_OK);
  ASSERT_TRUE(
      PumpUntil([&] { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }));
  DWORD code = 1;
  GetExitCodeProcess(process_.hProcess, &code);
  EXPECT_EQ(code, 0u);
}

// While the error box is open, a reader's action on the window does what a
// click does then: nothing. Before, the box's own loop ran them: a second and
// a third box, a digit typed and a new task under the box.
TEST_F(Reader, ActionsWaitForTheErrorBox) {
  const long check = Find("проверка");
  const std::string task = Name(task_), answer = Name(answer_);
  ASSERT_EQ(acc_->accDoDefaultAction(Child(check)), S_OK);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; })) << "no error box for an empty check";
  EXPECT_NE(State(check) & STATE_SYSTEM_UNAVAILABLE, 0);
  for (const char* name : {"проверка", "1", "Далее", "проверка"}) {
    EXPECT_EQ(acc_->accDoDefaultAction(Child(Find(name))), S_OK) << name;
  }
  // Read after them: the program has taken every one from its queue.
  EXPECT_EQ(Name(answer_), answer);
  EXPECT_EQ(Name(task_), task);
  EXPECT_NE(Find("задания: 1"), 0);
  EXPECT_EQ(Boxes().size(), 1u);
  const HWND ok = GetDlgItem(Boxes().front(), IDOK);
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Boxes().empty(); }));
  // Nothing came after the box either, and the window works again.
  EXPECT_EQ(Name(answer_), answer);
  EXPECT_EQ(Name(task_), task);
  EXPECT_EQ(State(check) & STATE_SYSTEM_UNAVAILABLE, 0);
  const std::string d = Denominator();
  Press(Find("1"), [&] { return Name(answer_) == "ответ: 1 дробь " + d; });
}

// With the system's screen-reader flag set, as NVDA, JAWS and Narrator set
// it: the whole drill from the keyboard, the focus followed through MSAA.
class KeyboardReader : public Program {
 protected:
  void SetUp() override {
    const char* own = std::getenv("FRACTIONS_OWN_WINE_SERVER");
    if (own == nullptr || std::string(own) != "1") {
      GTEST_SKIP() << "the screen-reader flag would reach every program of this Wine server";
    }
    SetReaderFlag(ReaderRuns());
    Start();
    ASSERT_TRUE(PumpUntil([this] { return GetForegroundWindow() == hwnd_; }))
        << "the window never became the active one";
  }
  virtual bool ReaderRuns() const { return true; }
  void TearDown() override {
    if (!log_.empty() || !heard_.empty()) {
      TakeHeard();
      std::cout << "MSAA events heard:";
      for (const Heard& h : log_) std::cout << " " << h;
      std::cout << "\n";
    }
    SetReaderFlag(false);
    Program::TearDown();
  }
  static void SetReaderFlag(bool on) {
    SystemParametersInfoW(SPI_SETSCREENREADER, on ? TRUE : FALSE, nullptr, SPIF_SENDCHANGE);
  }

  // One key pressed and released, as a keyboard sends it.
  static void Key(WORD vk, bool shift = false) {
    std::vector<INPUT> in;
    const auto add = [&in](WORD key, bool up) {
      INPUT i{};
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = key;
      i.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
      i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      in.push_back(i);
    };
    if (shift) add(VK_SHIFT, false);
    add(vk, false);
    add(vk, true);
    if (shift) add(VK_SHIFT, true);
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  }
  // Tab (Shift+Tab backwards) until `name` has the focus, as a pupil does.
  void TabTo(const std::string& name, bool backwards = false) {
    for (int i = 0; i < 20 && FocusName() != name; ++i) {
      const std::string before = FocusName();
      Key(VK_TAB, backwards);
      ASSERT_TRUE(PumpUntil([&] { return FocusName() != before; })) << "Tab moved nothing";
    }
    ASSERT_EQ(FocusName(), name);
  }
  // Types a number with the digit keys, the main row's and the keypad's in
  // turn.
  void Type(const std::string& digits) {
    for (std::size_t i = 0; i < digits.size(); ++i) {
      const std::string before = Name(answer_);
      const int d = digits[i] - '0';
      Key(static_cast<WORD>(i % 2 == 0 ? '0' + d : VK_NUMPAD0 + d));
      ASSERT_TRUE(PumpUntil([&] { return Name(answer_) != before; })) << "the key typed nothing";
    }
  }
};

// The order Tab takes from "проверка", the default, round the end.
const std::vector<std::string> kTabOrder = {
    "сократить", "Далее", "Сброс", "Закрыть",       "5",       "6", "7", "8", "9", "0", "1",
    "2",         "3",     "4",     "стереть ответ", "проверка"};

TEST_F(KeyboardReader, TabMovesTheFocusAndEachButtonIsHeardInTurn) {
  // Opened with the focus on "проверка", told when the window is active.
  EXPECT_EQ(FocusName(), "проверка");
  const long check = Find("проверка");
  EXPECT_EQ(State(check) & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED),
            STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
  EXPECT_EQ(State(Find("5")) & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED),
            STATE_SYSTEM_FOCUSABLE);
  EXPECT_EQ(State(CHILDID_SELF) & STATE_SYSTEM_FOCUSED, 0);

  TakeHeard();
  std::vector<Heard> expected;
  for (const std::string& name : kTabOrder) {
    Key(VK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return FocusName() == name; })) << "Tab did not reach " << name;
    expected.push_back(Heard{EVENT_OBJECT_FOCUS, Find(name)});
  }
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= expected.size(); }));
  EXPECT_EQ(TakeHeard(EVENT_OBJECT_FOCUS), expected);
  Key(VK_TAB, true);
  ASSERT_TRUE(PumpUntil([&] { return FocusName() == "стереть ответ"; }));
  ASSERT_TRUE(PumpUntil([&] { return !heard_.empty(); }));
  EXPECT_EQ(TakeHeard(EVENT_OBJECT_FOCUS),
            (std::vector<Heard>{{EVENT_OBJECT_FOCUS, Find("стереть ответ")}}));

  // Another window takes the activation and gives it back: the focus is
  // told again, after the system's own event for the window.
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                     nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }));
  EXPECT_EQ(FocusName(), "none");
  TakeHeard();
  SetForegroundWindow(hwnd_);
  ASSERT_TRUE(PumpUntil([&] {
    for (const Heard& h : heard_)
      if (h.event == EVENT_OBJECT_FOCUS && h.child == Find("стереть ответ")) return true;
    return false;
  })) << "the focus was not told when the window came back";
  const std::vector<Heard> focus = TakeHeard(EVENT_OBJECT_FOCUS);
  EXPECT_EQ(focus.back(), (Heard{EVENT_OBJECT_FOCUS, Find("стереть ответ")}));
  DestroyWindow(other);
}

TEST_F(KeyboardReader, AWholeTaskFromTheKeyboardHeardAsItGoes) {
  const long errors = Find("ошибки: 0"), tasks = Find("задания: 1");
  EXPECT_EQ(Role(verdict_), ROLE_SYSTEM_ALERT);
  const std::string right = RightAnswer(), d = Denominator();
  TakeHeard();
  Type(right);
  EXPECT_EQ(Name(answer_), "ответ: " + right + " дробь " + d);
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 2 * right.size(); }));
  EXPECT_EQ(TakeHeard(kLiveRegionChanged),
            std::vector<Heard>(right.size(), Heard{kLiveRegionChanged, answer_}));

  // The focus is still on "проверка": Space checks.
  EXPECT_EQ(FocusName(), "проверка");
  Key(VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return Name(verdict_) == "верно"; }));
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 2; }));
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{EVENT_OBJECT_NAMECHANGE, verdict_},
                                             {EVENT_SYSTEM_ALERT, verdict_}}));

  // Backspace is "стереть ответ"; a wrong answer, checked with Enter.
  Key(VK_BACK);
  ASSERT_TRUE(PumpUntil([&] { return Name(answer_) == "ответ: пусто дробь " + d; }));
  const std::string wrong = right == "9" ? "8" : "9";
  Type(wrong);
  TakeHeard();
  Key(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return Name(verdict_) == "ошибка"; }));
  ASSERT_TRUE(PumpUntil([&] { return heard_.size() >= 4; }));
  EXPECT_EQ(Name(errors), "ошибки: 1");
  EXPECT_EQ(TakeHeard(), (std::vector<Heard>{{EVENT_OBJECT_NAMECHANGE, verdict_},
                                             {EVENT_OBJECT_NAMECHANGE, errors},
                                             {EVENT_SYSTEM_ALERT, verdict_},
                                             {kLiveRegionChanged, errors}}));

  // On to "Далее": the new task is read as it comes.
  TabTo("Далее");
  TakeHeard();
  Key(VK_SPACE);
  ASSERT_TRUE(PumpUntil([&] { return Name(tasks) == "задания: 2"; }));
  ASSERT_TRUE(PumpUntil([&] {
    for (const Heard& h : heard_)
      if (h.event == kLiveRegionChanged) return true;
    return false;
  }));
  EXPECT_EQ(TakeHeard(kLiveRegionChanged), (std::vector<Heard>{{kLiveRegionChanged, task_}}));
  EXPECT_EQ(Name(verdict_), "");
  EXPECT_EQ(Name(answer_), "ответ: пусто дробь " + Denominator());
}

// An empty check opens the error box: its OK has the focus, its title and
// message are there to read, and Return, Space and Escape close it. While it
// is open, neither keys nor a reader's actions reach the window.
TEST_F(KeyboardReader, TheErrorBoxFromTheKeyboard) {
  const std::string title = WindowText(GetWindow(hwnd_, GW_OWNER));
  const std::string message = "'' is not a valid integer value.";
  const std::string task = Name(task_), answer = Name(answer_);
  for (WORD close : {VK_RETURN, VK_SPACE, VK_ESCAPE}) {
    SCOPED_TRACE(close == VK_RETURN ? "Return" : close == VK_SPACE ? "Space" : "Escape");
    ASSERT_TRUE(PumpUntil([&] { return FocusName() == "проверка"; }));
    Key(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Boxes().size() == 1; })) << "no error box";
    const HWND box = Boxes().front();
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == box; }));
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &gui));
    ASSERT_NE(gui.hwndFocus, nullptr);
    EXPECT_EQ(GetDlgCtrlID(gui.hwndFocus), IDOK);
    EXPECT_EQ(ClassOf(gui.hwndFocus), "Button");

    // What a reader reads of it, through the system's own objects: the box
    // named by its title, and a text of it that is the message. (Wine's
    // objects give every window the client role; Windows' give the dialog,
    // text and button roles that NVDA reads a message box by.)
    IAccessible* client = nullptr;
    ASSERT_TRUE(
        SUCCEEDED(AccessibleObjectFromWindow(box, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                             reinterpret_cast<void**>(&client))));
    EXPECT_EQ(Name(CHILDID_SELF, client), title);
    client->Release();
    bool message_read = false;
    for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
      IAccessible* object = nullptr;
      if (FAILED(AccessibleObjectFromWindow(c, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&object)))) {
        continue;
      }
      if (Name(CHILDID_SELF, object) == message) message_read = true;
      object->Release();
    }
    EXPECT_TRUE(message_read) << "no text of the box reads " << message;

    // Under the box: a digit goes to the box, a reader's presses are held.
    Key('1');
    for (const char* name : {"проверка", "1", "Далее", "проверка"}) {
      EXPECT_EQ(acc_->accDoDefaultAction(Child(Find(name))), S_OK) << name;
    }
    EXPECT_EQ(Name(answer_), answer);
    EXPECT_EQ(Boxes().size(), 1u);

    Key(close);
    ASSERT_TRUE(PumpUntil([&] { return Boxes().empty(); })) << "the key did not close the box";
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hwnd_; }));
    EXPECT_EQ(Name(answer_), answer);
    EXPECT_EQ(Name(task_), task);
  }
}

// With no reader's flag, the same keys do nothing. (The flag is read as the
// window opens and at every setting change; Wine 8 keeps each program's
// first reading of it, so a change while the program runs is not seen
// there, and is not tested here.)
class KeyboardWithoutReader : public KeyboardReader {
 protected:
  bool ReaderRuns() const override { return false; }
};

TEST_F(KeyboardWithoutReader, KeysDoNothing) {
  const std::string d = Denominator();
  EXPECT_EQ(FocusName(), "");
  EXPECT_EQ(State(Find("проверка")) & (STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED), 0);
  for (WORD key : {WORD{'2'}, WORD{VK_NUMPAD3}, WORD{VK_TAB}, WORD{VK_BACK}, WORD{VK_SPACE},
                   WORD{VK_RETURN}}) {
    Key(key);
  }
  // Then a click on "7", after the keys in the same queue: what it types
  // shows that the keys before it typed nothing.
  long x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(acc_->accLocation(&x, &y, &w, &h, Child(Find("7"))), S_OK);
  const auto absolute = [](long v, int metric) {
    return static_cast<LONG>((v * 65535 + GetSystemMetrics(metric) / 2) /
                             (GetSystemMetrics(metric) - 1));
  };
  INPUT click[3] = {};
  for (INPUT& i : click) {
    i.type = INPUT_MOUSE;
    i.mi.dx = absolute(x + w / 2, SM_CXSCREEN);
    i.mi.dy = absolute(y + h / 2, SM_CYSCREEN);
  }
  click[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  click[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  click[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(3, click, sizeof(INPUT));
  ASSERT_TRUE(PumpUntil([&] { return Name(answer_) != "ответ: пусто дробь " + d; }))
      << "the click typed nothing";
  EXPECT_EQ(Name(answer_), "ответ: 7 дробь " + d);
  EXPECT_EQ(Name(verdict_), "");
  EXPECT_EQ(FocusName(), "");
}

}  // namespace
