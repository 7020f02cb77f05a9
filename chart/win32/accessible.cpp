#include "chart/win32/accessible.h"

#include <oleacc.h>
#include <oleauto.h>

#include <utility>

namespace chart::win32 {

namespace {

[[nodiscard]] bool IsSelf(const VARIANT& child) noexcept {
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// A text of the window's own as the caller's BSTR, which the caller frees.
[[nodiscard]] HRESULT Give(const std::function<std::wstring()>& read, BSTR* out) noexcept {
  if (out == nullptr) {
    return E_INVALIDARG;
  }
  *out = nullptr;
  try {
    const std::wstring text = read();
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  } catch (...) {
    return E_FAIL;
  }
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The system's object with the window's own facts over it. Its methods may come from another
// process, through COM, on the window's thread.
class Accessible final : public IAccessible, public IOleWindow {
 public:
  Accessible(IAccessible* standard, HWND window, AccessibleFacts facts)
      : m_standard(standard), m_window(window), m_facts(std::move(facts)) {}
  Accessible(const Accessible&) = delete;
  Accessible& operator=(const Accessible&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *out = static_cast<IAccessible*>(this);
    } else if (id == __uuidof(IOleWindow)) {
      *out = static_cast<IOleWindow*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_references); }
  ULONG STDMETHODCALLTYPE Release() override {
    const long left = --m_references;
    if (left == 0) {
      delete this;
    }
    return static_cast<ULONG>(left);
  }

  // IDispatch, the system's.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return m_standard->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return m_standard->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return m_standard->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags,
                                   DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* failure,
                                   UINT* wrong) override {
    return m_standard->Invoke(member, id, locale, flags, parameters, result, failure, wrong);
  }

  // IAccessible: the window's own name, value, description and role; the rest the system's.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (IsSelf(child) && m_facts.name) {
      return Alive() ? Give(m_facts.name, name) : CO_E_OBJNOTCONNECTED;
    }
    return m_standard->get_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (IsSelf(child) && m_facts.description) {
      return Alive() ? Give(m_facts.description, description) : CO_E_OBJNOTCONNECTED;
    }
    return m_standard->get_accDescription(child, description);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (IsSelf(child) && m_facts.role) {
      if (role == nullptr) {
        return E_INVALIDARG;
      }
      role->vt = VT_I4;
      role->lVal = *m_facts.role;
      return S_OK;
    }
    return m_standard->get_accRole(child, role);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return m_standard->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return m_standard->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return m_standard->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (IsSelf(child) && m_facts.value) {
      return Alive() ? Give(m_facts.value, value) : CO_E_OBJNOTCONNECTED;
    }
    return m_standard->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return m_standard->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return m_standard->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return m_standard->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return m_standard->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
    return m_standard->get_accFocus(child);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return m_standard->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return m_standard->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return m_standard->accSelect(flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height,
                                        VARIANT child) override {
    return m_standard->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return m_standard->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return m_standard->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return m_standard->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return m_standard->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return m_standard->put_accValue(child, value);
  }

  // IOleWindow: the window it stands for (WindowFromAccessibleObject).
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (window == nullptr) {
      return E_INVALIDARG;
    }
    *window = m_window;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  ~Accessible() { m_standard->Release(); }

  // A client may keep the object after the window is gone; its facts are then no more.
  [[nodiscard]] bool Alive() const noexcept { return ::IsWindow(m_window) != FALSE; }

  long m_references = 1;
  IAccessible* m_standard;
  HWND m_window;
  AccessibleFacts m_facts;
};

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam,
                        const AccessibleFacts& facts) noexcept {
  if (static_cast<LONG>(lParam) != OBJID_CLIENT) {
    return 0;
  }
  // The object goes to the caller through COM, which this thread must have joined. (The
  // interfaces by __uuidof: the import library of oleacc names IID_IAccessible as a function.)
  static const bool joined = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  static_cast<void>(joined);
  IAccessible* standard = nullptr;
  if (FAILED(::CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&standard))) ||
      standard == nullptr) {
    return 0;
  }
  Accessible* object = nullptr;
  try {
    object = new Accessible(standard, window, facts);
  } catch (...) {
    standard->Release();
    return 0;
  }
  const LRESULT answer =
      ::LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
  object->Release();  // the answer holds its own reference
  return answer < 0 ? 0 : answer;
}

}  // namespace chart::win32
