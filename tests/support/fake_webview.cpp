#include "fake_webview.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "base/utf.h"
#include "win/base/com_object.h"
#include "win/webview/co_string.h"

namespace tessivo::test {
namespace {

using Microsoft::WRL::ComPtr;
using namespace wv2;

constexpr wchar_t kFakeWindowClass[] = L"Tessivo.fake-webview";
constexpr UINT kDeliver = WM_APP + 40;

std::string narrow(const wchar_t* text) {
  if (!text) return {};
  const std::wstring_view units(text);
  return to_utf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

std::wstring wide(std::string_view text) {
  const std::u16string units = to_utf16(text);
  return std::wstring(units.begin(), units.end());
}

HRESULT copy_out(const std::wstring& text, LPWSTR* out) {
  return win::copy_to_co_string(text, out);
}

// An object that implements `Top` and answers to the interfaces `Answers` (all along Top's
// single chain of bases).
template <typename Top, typename... Answers>
class Unknown : public win::ComObject<Top> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return this->query(riid, object, {Answers::iid...});
  }
};

// Hands out a reference of the caller's own (ComPtr::CopyTo needs __uuidof).
template <typename Interface, typename T>
HRESULT hand_out(const ComPtr<T>& object, Interface** out) {
  if (!out) return E_POINTER;
  *out = object.Get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

template <typename T, typename... Args>
ComPtr<T> make(Args&&... args) {
  ComPtr<T> made;
  *made.GetAddressOf() = new T(std::forward<Args>(args)...);  // takes the first reference
  return made;
}

class FakeWebView;
class FakeController;

}  // namespace

struct FakeWebView2::State : std::enable_shared_from_this<FakeWebView2::State> {
  HWND window = nullptr;
  std::deque<std::function<void()>> deliveries;
  std::vector<WebViewCall> calls;
  std::vector<std::string> violations;
  std::map<std::string, HRESULT> at_once;
  std::map<std::string, HRESULT> later;
  std::map<std::string, FakePage> pages;
  std::vector<std::string> cookies;
  std::function<bool()> busy;
  std::function<void(const WebViewCall&)> sink;
  std::function<LRESULT(const std::string&)> command;
  std::optional<EnvironmentSeen> seen;
  int environments = 0;
  // Host windows in creation order, and their web views and controllers.
  std::vector<HWND> hosts;
  std::map<HWND, ComPtr<FakeWebView>> views;
  std::map<HWND, ComPtr<FakeController>> controllers;

  // Records the call, checks the probe and hands back the failure set for the slot.
  HRESULT enter(std::string name, std::string detail, HWND host) {
    if (busy && busy()) violations.push_back(name);
    WebViewCall call{std::move(name), std::move(detail), host};
    const auto failing = at_once.find(call.name);
    calls.push_back(call);
    if (sink) sink(call);
    return failing == at_once.end() ? S_OK : failing->second;
  }
  HRESULT later_result(const std::string& slot) const {
    const auto found = later.find(slot);
    return found == later.end() ? S_OK : found->second;
  }
  void post(std::function<void()> delivery) {
    deliveries.push_back(std::move(delivery));
    PostMessageW(window, kDeliver, 0, 0);
  }
  // The handler's completion, later: the failure set for the slot, else S_OK and what `made`
  // makes then.
  template <typename Handler, typename Make>
  void complete_later(Handler* handler, const std::string& slot, Make made) {
    ComPtr<Handler> keep(handler);
    const HRESULT result = later_result(slot);
    post([keep, result, made] {
      if (FAILED(result)) {
        keep->Invoke(result, nullptr);
      } else {
        keep->Invoke(S_OK, made().Get());
      }
    });
  }
  FakePage page_for(const std::string& address) const {
    const auto found = pages.find(address);
    FakePage page = found == pages.end() ? FakePage{} : found->second;
    if (page.address.empty()) page.address = address;
    return page;
  }
  FakeWebView* view(HWND host) const;
};

namespace {

using State = FakeWebView2::State;

// A slot the program never calls: the call is recorded as unexpected.
#define TESSIVO_UNUSED(Name, ...) \
  HRESULT STDMETHODCALLTYPE Name(__VA_ARGS__) override { return unused(#Name); }
// An event the program never registers for.
#define TESSIVO_UNUSED_EVENT(Event, Handler)         \
  TESSIVO_UNUSED(add_##Event, Handler*, EventToken*) \
  TESSIVO_UNUSED(remove_##Event, EventToken)

// An event the program registers for: the handlers are kept in order.
#define TESSIVO_EVENT(Event, Handler)                                                   \
  HRESULT STDMETHODCALLTYPE add_##Event(Handler* handler, EventToken* token) override { \
    return add(#Event, handler, token);                                                 \
  }                                                                                     \
  TESSIVO_UNUSED(remove_##Event, EventToken)

// A getter of a plain value.
#define TESSIVO_GET(Name, Type, Value)                       \
  HRESULT STDMETHODCALLTYPE get_##Name(Type* out) override { \
    *out = Value;                                            \
    return S_OK;                                             \
  }

// --- event arguments ------------------------------------------------------------------------

class StartingArgs final : public Unknown<ICoreWebView2NavigationStartingEventArgs,
                                          ICoreWebView2NavigationStartingEventArgs> {
 public:
  StartingArgs(std::string uri, bool user, bool redirected, uint64_t id)
      : uri_(wide(uri)), user_(user), redirected_(redirected), id_(id) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  TESSIVO_GET(IsUserInitiated, BOOL, user_)
  TESSIVO_GET(IsRedirected, BOOL, redirected_)
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return E_NOTIMPL;
  }
  TESSIVO_GET(Cancel, BOOL, cancel_)
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel;
    return S_OK;
  }
  TESSIVO_GET(NavigationId, UINT64, id_)
  bool cancelled() const { return cancel_; }

 private:
  std::wstring uri_;
  BOOL user_, redirected_;
  BOOL cancel_ = FALSE;
  uint64_t id_;
};

class CompletedArgs final : public Unknown<ICoreWebView2NavigationCompletedEventArgs2,
                                           ICoreWebView2NavigationCompletedEventArgs,
                                           ICoreWebView2NavigationCompletedEventArgs2> {
 public:
  CompletedArgs(uint64_t id, bool success, int web_error, std::optional<int> http)
      : id_(id), success_(success), web_error_(web_error), http_(http) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == ICoreWebView2NavigationCompletedEventArgs2::iid && !http_) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return Unknown::QueryInterface(riid, object);
  }
  TESSIVO_GET(IsSuccess, BOOL, success_)
  TESSIVO_GET(WebErrorStatus, COREWEBVIEW2_WEB_ERROR_STATUS,
              COREWEBVIEW2_WEB_ERROR_STATUS(web_error_))
  TESSIVO_GET(NavigationId, UINT64, id_)
  TESSIVO_GET(HttpStatusCode, int, http_.value_or(0))

 private:
  uint64_t id_;
  BOOL success_;
  int web_error_;
  std::optional<int> http_;
};

class LoadedArgs final : public Unknown<ICoreWebView2DOMContentLoadedEventArgs,
                                        ICoreWebView2DOMContentLoadedEventArgs> {
 public:
  explicit LoadedArgs(uint64_t id) : id_(id) {}
  TESSIVO_GET(NavigationId, UINT64, id_)

 private:
  uint64_t id_;
};

class NewWindowArgs final : public Unknown<ICoreWebView2NewWindowRequestedEventArgs,
                                           ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string uri) : uri_(wide(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    handled_ = handled;
    return S_OK;
  }
  TESSIVO_GET(Handled, BOOL, handled_)
  TESSIVO_GET(IsUserInitiated, BOOL, TRUE)
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
    return E_NOTIMPL;
  }
  bool handled() const { return handled_; }

 private:
  std::wstring uri_;
  BOOL handled_ = FALSE;
};

class PermissionArgs final : public Unknown<ICoreWebView2PermissionRequestedEventArgs,
                                            ICoreWebView2PermissionRequestedEventArgs> {
 public:
  PermissionArgs(std::string uri, int kind) : uri_(wide(uri)), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return copy_out(uri_, uri); }
  TESSIVO_GET(PermissionKind, COREWEBVIEW2_PERMISSION_KIND, COREWEBVIEW2_PERMISSION_KIND(kind_))
  TESSIVO_GET(IsUserInitiated, BOOL, TRUE)
  TESSIVO_GET(State, COREWEBVIEW2_PERMISSION_STATE, COREWEBVIEW2_PERMISSION_STATE(state_))
  HRESULT STDMETHODCALLTYPE put_State(COREWEBVIEW2_PERMISSION_STATE state) override {
    state_ = state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return E_NOTIMPL; }
  int state() const { return state_; }

 private:
  std::wstring uri_;
  int kind_;
  int state_ = COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
};

class MessageArgs final : public Unknown<ICoreWebView2WebMessageReceivedEventArgs,
                                         ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // `is_string` false: the text is the JSON of a value that is no string.
  MessageArgs(std::wstring text, std::wstring source, bool is_string)
      : text_(std::move(text)), source_(std::move(source)), is_string_(is_string) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* source) override {
    return copy_out(source_, source);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* json) override {
    return copy_out(is_string_ ? L"\"" + text_ + L"\"" : text_, json);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* text) override {
    if (!is_string_) {
      *text = nullptr;
      return E_INVALIDARG;
    }
    return copy_out(text_, text);
  }

 private:
  std::wstring text_;
  std::wstring source_;
  bool is_string_;
};

// --- cookies --------------------------------------------------------------------------------

class FakeCookie final : public Unknown<ICoreWebView2Cookie, ICoreWebView2Cookie> {
 public:
  explicit FakeCookie(std::string name) : name_(wide(name)) {}
  HRESULT STDMETHODCALLTYPE get_Name(LPWSTR* name) override { return copy_out(name_, name); }
  HRESULT STDMETHODCALLTYPE get_Value(LPWSTR* value) override { return copy_out(L"1", value); }
  HRESULT STDMETHODCALLTYPE put_Value(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Domain(LPWSTR* domain) override {
    return copy_out(L".google.com", domain);
  }
  HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* path) override { return copy_out(L"/", path); }
  HRESULT STDMETHODCALLTYPE get_Expires(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Expires(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsHttpOnly(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsHttpOnly(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_SameSite(COREWEBVIEW2_COOKIE_SAME_SITE_KIND) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsSecure(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsSecure(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsSession(BOOL*) override { return E_NOTIMPL; }

 private:
  std::wstring name_;
};

class FakeCookieList final : public Unknown<ICoreWebView2CookieList, ICoreWebView2CookieList> {
 public:
  explicit FakeCookieList(const std::vector<std::string>& names) {
    for (const auto& name : names) cookies_.push_back(make<FakeCookie>(name));
  }
  TESSIVO_GET(Count, UINT, UINT(cookies_.size()))
  HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT index, ICoreWebView2Cookie** cookie) override {
    if (index >= cookies_.size()) return E_INVALIDARG;
    return hand_out(cookies_[index], cookie);
  }

 private:
  std::vector<ComPtr<FakeCookie>> cookies_;
};

class FakeCookieManager final
    : public Unknown<ICoreWebView2CookieManager, ICoreWebView2CookieManager> {
 public:
  FakeCookieManager(std::shared_ptr<State> state, HWND host)
      : state_(std::move(state)), host_(host) {}
  HRESULT STDMETHODCALLTYPE CreateCookie(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR,
                                         ICoreWebView2Cookie**) override {
    return state_->enter("CreateCookie", "", host_), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CopyCookie(ICoreWebView2Cookie*, ICoreWebView2Cookie**) override {
    return state_->enter("CopyCookie", "", host_), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetCookies(LPCWSTR uri,
                                       ICoreWebView2GetCookiesCompletedHandler* handler) override {
    if (const HRESULT r = state_->enter("GetCookies", narrow(uri), host_); FAILED(r)) return r;
    const std::vector<std::string> names = state_->cookies;
    state_->complete_later(handler, "GetCookies", [names] { return make<FakeCookieList>(names); });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddOrUpdateCookie(ICoreWebView2Cookie*) override {
    return state_->enter("AddOrUpdateCookie", "", host_), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteCookie(ICoreWebView2Cookie*) override {
    return state_->enter("DeleteCookie", "", host_), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteCookies(LPCWSTR, LPCWSTR) override {
    return state_->enter("DeleteCookies", "", host_), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteCookiesWithDomainAndPath(LPCWSTR, LPCWSTR, LPCWSTR) override {
    return state_->enter("DeleteCookiesWithDomainAndPath", "", host_), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE DeleteAllCookies() override {
    return state_->enter("DeleteAllCookies", "", host_), E_NOTIMPL;
  }

 private:
  std::shared_ptr<State> state_;
  HWND host_;
};

// --- settings -------------------------------------------------------------------------------

class FakeSettings final : public Unknown<ICoreWebView2Settings3, ICoreWebView2Settings,
                                          ICoreWebView2Settings2, ICoreWebView2Settings3> {
 public:
  FakeSettings(std::shared_ptr<State> state, HWND host) : state_(std::move(state)), host_(host) {}

#define TESSIVO_FAKE_FLAG(Name)                                                               \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL* value) override {                                \
    if (const HRESULT r = state_->enter("get_" #Name, "", host_); FAILED(r)) return r;        \
    *value = Name##_;                                                                         \
    return S_OK;                                                                              \
  }                                                                                           \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {                                 \
    if (const HRESULT r = state_->enter("put_" #Name, value ? "1" : "0", host_); FAILED(r)) { \
      return r;                                                                               \
    }                                                                                         \
    Name##_ = value;                                                                          \
    return S_OK;                                                                              \
  }                                                                                           \
  BOOL Name##_ = TRUE;

  TESSIVO_FAKE_FLAG(IsScriptEnabled)
  TESSIVO_FAKE_FLAG(IsWebMessageEnabled)
  TESSIVO_FAKE_FLAG(AreDefaultScriptDialogsEnabled)
  TESSIVO_FAKE_FLAG(IsStatusBarEnabled)
  TESSIVO_FAKE_FLAG(AreDevToolsEnabled)
  TESSIVO_FAKE_FLAG(AreDefaultContextMenusEnabled)
  TESSIVO_FAKE_FLAG(AreHostObjectsAllowed)
  TESSIVO_FAKE_FLAG(IsZoomControlEnabled)
  TESSIVO_FAKE_FLAG(IsBuiltInErrorPageEnabled)
  TESSIVO_FAKE_FLAG(AreBrowserAcceleratorKeysEnabled)
#undef TESSIVO_FAKE_FLAG

  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* agent) override {
    return state_->enter("get_UserAgent", "", host_), copy_out(L"Fake", agent);
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR agent) override {
    return state_->enter("put_UserAgent", narrow(agent), host_);
  }

 private:
  std::shared_ptr<State> state_;
  HWND host_;
};

// --- the web view ---------------------------------------------------------------------------

// Every registered handler, by event, as the interface it was registered as.
using Handlers = std::map<std::string, std::vector<ComPtr<IUnknown>>>;

class FakeWebView final
    : public Unknown<ICoreWebView2_3, ICoreWebView2, ICoreWebView2_2, ICoreWebView2_3> {
 public:
  FakeWebView(std::shared_ptr<State> state, HWND host) : state_(std::move(state)), host_(host) {}

  std::string source;
  std::wstring title = L"";
  uint64_t navigations = 0;
  Handlers handlers;
  std::vector<std::string> handler_order;

  template <typename Handler>
  std::vector<ComPtr<Handler>> handlers_of(const std::string& event) {
    std::vector<ComPtr<Handler>> out;
    for (const auto& h : handlers[event]) out.emplace_back(static_cast<Handler*>(h.Get()));
    return out;
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    if (const HRESULT r = enter("get_Settings"); FAILED(r)) return r;
    if (!settings_) settings_ = make<FakeSettings>(state_, host_);
    return hand_out(settings_, settings);
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    if (const HRESULT r = enter("get_Source"); FAILED(r)) return r;
    return copy_out(wide(source), uri);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    const std::string address = narrow(uri);
    if (const HRESULT r = enter("Navigate", address); FAILED(r)) return r;
    navigate_later(address);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR html) override {
    if (const HRESULT r = enter("NavigateToString", narrow(html)); FAILED(r)) return r;
    navigate_later("about:blank");
    return S_OK;
  }
  TESSIVO_EVENT(NavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  TESSIVO_UNUSED_EVENT(ContentLoading, ICoreWebView2ContentLoadingEventHandler)
  TESSIVO_UNUSED_EVENT(SourceChanged, ICoreWebView2SourceChangedEventHandler)
  TESSIVO_UNUSED_EVENT(HistoryChanged, ICoreWebView2HistoryChangedEventHandler)
  TESSIVO_EVENT(NavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  TESSIVO_UNUSED_EVENT(FrameNavigationStarting, ICoreWebView2NavigationStartingEventHandler)
  TESSIVO_UNUSED_EVENT(FrameNavigationCompleted, ICoreWebView2NavigationCompletedEventHandler)
  TESSIVO_UNUSED_EVENT(ScriptDialogOpening, ICoreWebView2ScriptDialogOpeningEventHandler)
  TESSIVO_EVENT(PermissionRequested, ICoreWebView2PermissionRequestedEventHandler)
  TESSIVO_UNUSED_EVENT(ProcessFailed, ICoreWebView2ProcessFailedEventHandler)
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script,
      ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override {
    if (const HRESULT r = enter("AddScriptToExecuteOnDocumentCreated", narrow(script)); FAILED(r)) {
      return r;
    }
    const std::wstring id = std::to_wstring(++scripts_);
    complete_later(handler, S_OK, id);
    return S_OK;
  }
  TESSIVO_UNUSED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  HRESULT STDMETHODCALLTYPE
  ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) override {
    if (const HRESULT r = enter("ExecuteScript", narrow(script)); FAILED(r)) return r;
    complete_later(handler, state_->later_result("ExecuteScript"), L"null");
    return S_OK;
  }
  TESSIVO_UNUSED(CapturePreview, COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                 ICoreWebView2CapturePreviewCompletedHandler*)
  TESSIVO_UNUSED(Reload)
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR json) override {
    return enter("PostWebMessageAsJson", narrow(json));
  }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR text) override {
    return enter("PostWebMessageAsString", narrow(text));
  }
  TESSIVO_EVENT(WebMessageReceived, ICoreWebView2WebMessageReceivedEventHandler)
  TESSIVO_UNUSED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR,
                 ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*)
  TESSIVO_UNUSED(get_BrowserProcessId, UINT32*)
  TESSIVO_UNUSED(get_CanGoBack, BOOL*)
  TESSIVO_UNUSED(get_CanGoForward, BOOL*)
  TESSIVO_UNUSED(GoBack)
  TESSIVO_UNUSED(GoForward)
  TESSIVO_UNUSED(GetDevToolsProtocolEventReceiver, LPCWSTR,
                 ICoreWebView2DevToolsProtocolEventReceiver**)
  TESSIVO_UNUSED(Stop)
  TESSIVO_EVENT(NewWindowRequested, ICoreWebView2NewWindowRequestedEventHandler)
  TESSIVO_EVENT(DocumentTitleChanged, ICoreWebView2DocumentTitleChangedEventHandler)
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title_out) override {
    if (const HRESULT r = enter("get_DocumentTitle"); FAILED(r)) return r;
    return copy_out(title, title_out);
  }
  TESSIVO_UNUSED(AddHostObjectToScript, LPCWSTR, VARIANT*)
  TESSIVO_UNUSED(RemoveHostObjectFromScript, LPCWSTR)
  TESSIVO_UNUSED(OpenDevToolsWindow)
  TESSIVO_UNUSED_EVENT(ContainsFullScreenElementChanged,
                       ICoreWebView2ContainsFullScreenElementChangedEventHandler)
  TESSIVO_UNUSED(get_ContainsFullScreenElement, BOOL*)
  TESSIVO_UNUSED_EVENT(WebResourceRequested, ICoreWebView2WebResourceRequestedEventHandler)
  TESSIVO_UNUSED(AddWebResourceRequestedFilter, LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
  TESSIVO_UNUSED(RemoveWebResourceRequestedFilter, LPCWSTR, COREWEBVIEW2_WEB_RESOURCE_CONTEXT)
  TESSIVO_UNUSED_EVENT(WindowCloseRequested, ICoreWebView2WindowCloseRequestedEventHandler)

  // ICoreWebView2_2
  TESSIVO_UNUSED_EVENT(WebResourceResponseReceived,
                       ICoreWebView2WebResourceResponseReceivedEventHandler)
  TESSIVO_UNUSED(NavigateWithWebResourceRequest, ICoreWebView2WebResourceRequest*)
  TESSIVO_EVENT(DOMContentLoaded, ICoreWebView2DOMContentLoadedEventHandler)
  HRESULT STDMETHODCALLTYPE get_CookieManager(ICoreWebView2CookieManager** manager) override {
    if (const HRESULT r = enter("get_CookieManager"); FAILED(r)) return r;
    if (!cookies_) cookies_ = make<FakeCookieManager>(state_, host_);
    return hand_out(cookies_, manager);
  }
  TESSIVO_UNUSED(get_Environment, ICoreWebView2Environment**)

  // ICoreWebView2_3
  TESSIVO_UNUSED(TrySuspend, ICoreWebView2TrySuspendCompletedHandler*)
  TESSIVO_UNUSED(Resume)
  TESSIVO_UNUSED(get_IsSuspended, BOOL*)
  HRESULT STDMETHODCALLTYPE SetVirtualHostNameToFolderMapping(
      LPCWSTR host, LPCWSTR folder, COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND kind) override {
    return enter("SetVirtualHostNameToFolderMapping",
                 narrow(host) + " " + narrow(folder) + " " + std::to_string(int(kind)));
  }
  HRESULT STDMETHODCALLTYPE ClearVirtualHostNameToFolderMapping(LPCWSTR host) override {
    return enter("ClearVirtualHostNameToFolderMapping", narrow(host));
  }

  // The default course of a navigation, each step a delivery of its own.
  void navigate_later(const std::string& address) {
    const uint64_t id = ++navigations;
    ComPtr<FakeWebView> self(this);
    state_->post([self, address, id] { self->run_navigation(address, id); });
  }

  void run_navigation(const std::string& address, uint64_t id) {
    const bool cancelled = raise_starting(address, false, false, id);
    const FakePage page = state_->page_for(address);
    ComPtr<FakeWebView> self(this);
    if (cancelled) {
      state_->post([self, id] {
        self->raise_completed(id, false, COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED, 0);
      });
      return;
    }
    if (!page.success) {
      state_->post(
          [self, id, page] { self->raise_completed(id, false, page.web_error, page.http_status); });
      return;
    }
    state_->post([self, id, page] {
      self->source = page.address;
      self->raise_loaded(id);
      self->state_->post(
          [self, id, page] { self->raise_completed(id, true, 0, page.http_status); });
    });
  }

  bool raise_starting(const std::string& uri, bool user, bool redirected, uint64_t id) {
    const auto args = make<StartingArgs>(uri, user, redirected, id);
    for (const auto& h :
         handlers_of<ICoreWebView2NavigationStartingEventHandler>("NavigationStarting")) {
      h->Invoke(this, args.Get());
    }
    return args->cancelled();
  }
  void raise_completed(uint64_t id, bool success, int web_error, std::optional<int> http) {
    const auto args = make<CompletedArgs>(id, success, web_error, http);
    for (const auto& h :
         handlers_of<ICoreWebView2NavigationCompletedEventHandler>("NavigationCompleted")) {
      h->Invoke(this, args.Get());
    }
  }
  void raise_loaded(uint64_t id) {
    const auto args = make<LoadedArgs>(id);
    for (const auto& h :
         handlers_of<ICoreWebView2DOMContentLoadedEventHandler>("DOMContentLoaded")) {
      h->Invoke(this, args.Get());
    }
  }

 private:
  HRESULT enter(std::string name, std::string detail = {}) {
    return state_->enter(std::move(name), std::move(detail), host_);
  }
  HRESULT unused(const char* name) {
    (void)enter(std::string("unexpected ") + name);
    return E_NOTIMPL;
  }
  template <typename Handler>
  HRESULT add(const char* event, Handler* handler, EventToken* token) {
    if (const HRESULT r = enter(std::string("add_") + event); FAILED(r)) return r;
    if (!handler) return E_INVALIDARG;
    handlers[event].emplace_back(handler);
    handler_order.push_back(event);
    if (token) token->value = INT64(handler_order.size());
    return S_OK;
  }
  template <typename Handler>
  void complete_later(Handler* handler, HRESULT result, std::wstring value) {
    if (!handler) return;
    ComPtr<Handler> keep(handler);
    state_->post(
        [keep, result, value] { keep->Invoke(result, FAILED(result) ? nullptr : value.c_str()); });
  }

  std::shared_ptr<State> state_;
  HWND host_;
  ComPtr<FakeSettings> settings_;
  ComPtr<FakeCookieManager> cookies_;
  int scripts_ = 0;
};

// --- the controller -------------------------------------------------------------------------

class FakeController final
    : public Unknown<ICoreWebView2Controller4, ICoreWebView2Controller, ICoreWebView2Controller2,
                     ICoreWebView2Controller3, ICoreWebView2Controller4> {
 public:
  FakeController(std::shared_ptr<State> state, HWND host, ComPtr<FakeWebView> view)
      : state_(std::move(state)), host_(host), view_(std::move(view)) {}

  bool closed = false;

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* visible) override {
    if (const HRESULT r = enter("get_IsVisible"); FAILED(r)) return r;
    *visible = visible_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override {
    if (const HRESULT r = enter("put_IsVisible", visible ? "1" : "0"); FAILED(r)) return r;
    visible_ = visible;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    if (const HRESULT r = enter("get_Bounds"); FAILED(r)) return r;
    *bounds = bounds_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    const std::string detail = std::to_string(bounds.left) + "," + std::to_string(bounds.top) +
                               "," + std::to_string(bounds.right) + "," +
                               std::to_string(bounds.bottom);
    if (const HRESULT r = enter("put_Bounds", detail); FAILED(r)) return r;
    bounds_ = bounds;
    return S_OK;
  }
  TESSIVO_UNUSED(get_ZoomFactor, double*)
  TESSIVO_UNUSED(put_ZoomFactor, double)
  TESSIVO_UNUSED_EVENT(ZoomFactorChanged, ICoreWebView2ZoomFactorChangedEventHandler)
  TESSIVO_UNUSED(SetBoundsAndZoomFactor, RECT, double)
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    return enter("MoveFocus", std::to_string(int(reason)));
  }
  TESSIVO_UNUSED_EVENT(MoveFocusRequested, ICoreWebView2MoveFocusRequestedEventHandler)
  TESSIVO_UNUSED_EVENT(GotFocus, ICoreWebView2FocusChangedEventHandler)
  TESSIVO_UNUSED_EVENT(LostFocus, ICoreWebView2FocusChangedEventHandler)
  TESSIVO_UNUSED_EVENT(AcceleratorKeyPressed, ICoreWebView2AcceleratorKeyPressedEventHandler)
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parent) override {
    if (const HRESULT r = enter("get_ParentWindow"); FAILED(r)) return r;
    *parent = host_;
    return S_OK;
  }
  TESSIVO_UNUSED(put_ParentWindow, HWND)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    return enter("NotifyParentWindowPositionChanged");
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    if (const HRESULT r = enter("Close"); FAILED(r)) return r;
    closed = true;
    // As the runtime does: the view lets go of its handlers, one of which may be running.
    view_->handlers.clear();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override {
    if (const HRESULT r = enter("get_CoreWebView2"); FAILED(r)) return r;
    if (closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    *web_view = view_.Get();
    view_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_DefaultBackgroundColor(COREWEBVIEW2_COLOR* color) override {
    if (const HRESULT r = enter("get_DefaultBackgroundColor"); FAILED(r)) return r;
    *color = color_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR color) override {
    const std::string detail = std::to_string(color.A) + "," + std::to_string(color.R) + "," +
                               std::to_string(color.G) + "," + std::to_string(color.B);
    if (const HRESULT r = enter("put_DefaultBackgroundColor", detail); FAILED(r)) return r;
    color_ = color;
    return S_OK;
  }
  TESSIVO_UNUSED(get_RasterizationScale, double*)
  TESSIVO_UNUSED(put_RasterizationScale, double)
  TESSIVO_UNUSED(get_ShouldDetectMonitorScaleChanges, BOOL*)
  TESSIVO_UNUSED(put_ShouldDetectMonitorScaleChanges, BOOL)
  TESSIVO_UNUSED_EVENT(RasterizationScaleChanged,
                       ICoreWebView2RasterizationScaleChangedEventHandler)
  TESSIVO_UNUSED(get_BoundsMode, COREWEBVIEW2_BOUNDS_MODE*)
  TESSIVO_UNUSED(put_BoundsMode, COREWEBVIEW2_BOUNDS_MODE)
  HRESULT STDMETHODCALLTYPE get_AllowExternalDrop(BOOL* allow) override {
    if (const HRESULT r = enter("get_AllowExternalDrop"); FAILED(r)) return r;
    *allow = external_drop_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL allow) override {
    if (const HRESULT r = enter("put_AllowExternalDrop", allow ? "1" : "0"); FAILED(r)) return r;
    external_drop_ = allow;
    return S_OK;
  }

 private:
  HRESULT enter(std::string name, std::string detail = {}) {
    return state_->enter(std::move(name), std::move(detail), host_);
  }
  HRESULT unused(const char* name) {
    (void)enter(std::string("unexpected ") + name);
    return E_NOTIMPL;
  }

  std::shared_ptr<State> state_;
  HWND host_;
  ComPtr<FakeWebView> view_;
  BOOL visible_ = FALSE;
  RECT bounds_{};
  COREWEBVIEW2_COLOR color_{255, 255, 255, 255};
  BOOL external_drop_ = TRUE;
};

// --- the environment ------------------------------------------------------------------------

class FakeEnvironment final : public Unknown<ICoreWebView2Environment, ICoreWebView2Environment> {
 public:
  explicit FakeEnvironment(std::shared_ptr<State> state) : state_(std::move(state)) {}

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    if (const HRESULT r = state_->enter("CreateCoreWebView2Controller", "", parent); FAILED(r)) {
      return r;
    }
    if (!IsWindow(parent)) return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
    ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
    const HRESULT result = state_->later_result("CreateCoreWebView2Controller");
    std::shared_ptr<State> state = state_;
    state_->post([state, keep, parent, result] {
      if (FAILED(result)) {
        keep->Invoke(result, nullptr);
        return;
      }
      auto view = make<FakeWebView>(state, parent);
      auto controller = make<FakeController>(state, parent, view);
      state->hosts.push_back(parent);
      state->views[parent] = view;
      state->controllers[parent] = controller;
      keep->Invoke(S_OK, controller.Get());
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream*, int, LPCWSTR, LPCWSTR,
                                                      ICoreWebView2WebResourceResponse**) override {
    return state_->enter("unexpected CreateWebResourceResponse", "", nullptr), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* version) override {
    return state_->enter("get_BrowserVersionString", "", nullptr),
           copy_out(L"102.0.1245.22", version);
  }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(
      ICoreWebView2NewBrowserVersionAvailableEventHandler*, EventToken*) override {
    return state_->enter("unexpected add_NewBrowserVersionAvailable", "", nullptr), E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventToken) override {
    return state_->enter("unexpected remove_NewBrowserVersionAvailable", "", nullptr), E_NOTIMPL;
  }

 private:
  std::shared_ptr<State> state_;
};

std::string option_text(
    ICoreWebView2EnvironmentOptions* options,
    HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*get)(LPWSTR*)) {
  LPWSTR raw = nullptr;
  std::string text = SUCCEEDED((options->*get)(&raw)) ? narrow(raw) : "(unreadable)";
  CoTaskMemFree(raw);
  return text;
}

LRESULT CALLBACK fake_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kDeliver && state && !state->deliveries.empty()) {
    std::shared_ptr<State> keep = state->shared_from_this();
    std::function<void()> delivery = std::move(keep->deliveries.front());
    keep->deliveries.pop_front();
    try {
      delivery();
    } catch (...) {
    }
    return 0;
  }
  if (message == WM_COPYDATA && state && state->command) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    std::shared_ptr<State> keep = state->shared_from_this();
    try {
      return keep->command(std::string(static_cast<const char*>(data->lpData), data->cbData));
    } catch (...) {
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HINSTANCE this_module() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&fake_window_proc), &module);
  return module;
}

}  // namespace

FakeWebView* FakeWebView2::State::view(HWND host) const {
  const auto found = views.find(host);
  return found == views.end() ? nullptr : found->second.Get();
}

FakeWebView2::FakeWebView2() : state_(std::make_shared<State>()) {
  const HINSTANCE module = this_module();
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = fake_window_proc;
  wc.hInstance = module;
  wc.lpszClassName = kFakeWindowClass;
  RegisterClassExW(&wc);
  // A hidden top-level window, so that another process can find it for its commands.
  state_->window = CreateWindowExW(WS_EX_TOOLWINDOW, kFakeWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                   nullptr, nullptr, module, nullptr);
  SetWindowLongPtrW(state_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state_.get()));
  state_->pages["https://www.google.com/ai"] = {"https://www.google.com/search?udm=50&aep=11"};
}

FakeWebView2::~FakeWebView2() {
  SetWindowLongPtrW(state_->window, GWLP_USERDATA, 0);
  DestroyWindow(state_->window);
  // Breaks the cycles between the state and its objects.
  state_->deliveries.clear();
  state_->views.clear();
  state_->controllers.clear();
}

HRESULT FakeWebView2::create_environment(
    const wchar_t* browser_folder, const wchar_t* user_data,
    ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  EnvironmentSeen seen;
  seen.browser_folder = browser_folder ? narrow(browser_folder) : "(none)";
  seen.user_data = narrow(user_data);
  if (options) {
    seen.arguments =
        option_text(options, &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments);
    seen.language = option_text(options, &ICoreWebView2EnvironmentOptions::get_Language);
    seen.target_version =
        option_text(options, &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion);
    BOOL sso = FALSE;
    options->get_AllowSingleSignOnUsingOSPrimaryAccount(&sso);
    seen.single_sign_on = sso;
  }
  if (const HRESULT r = state_->enter("CreateCoreWebView2EnvironmentWithOptions",
                                      seen.user_data + " | " + seen.arguments, nullptr);
      FAILED(r)) {
    return r;
  }
  state_->seen = seen;
  ++state_->environments;
  if (!handler) return E_INVALIDARG;
  std::shared_ptr<State> state = state_;
  state_->complete_later(handler, "CreateCoreWebView2EnvironmentWithOptions",
                         [state] { return make<FakeEnvironment>(state); });
  return S_OK;
}

void FakeWebView2::answer(std::string address, FakePage page) {
  state_->pages[std::move(address)] = std::move(page);
}
void FakeWebView2::set_cookies(std::vector<std::string> names) {
  state_->cookies = std::move(names);
}
void FakeWebView2::fail_at_once(std::string slot, HRESULT result) {
  state_->at_once[std::move(slot)] = result;
}
void FakeWebView2::fail_later(std::string slot, HRESULT result) {
  state_->later[std::move(slot)] = result;
}
void FakeWebView2::clear_failures() {
  state_->at_once.clear();
  state_->later.clear();
}
void FakeWebView2::set_busy_probe(std::function<bool()> probe) { state_->busy = std::move(probe); }
void FakeWebView2::set_call_sink(std::function<void(const WebViewCall&)> sink) {
  state_->sink = std::move(sink);
}

std::vector<WebViewCall> FakeWebView2::calls() const { return state_->calls; }
std::vector<WebViewCall> FakeWebView2::calls_named(std::string_view name) const {
  std::vector<WebViewCall> out;
  for (const auto& call : state_->calls) {
    if (call.name == name) out.push_back(call);
  }
  return out;
}
std::vector<std::string> FakeWebView2::call_names(HWND window) const {
  std::vector<std::string> out;
  for (const auto& call : state_->calls) {
    if (call.window == window) out.push_back(call.name);
  }
  return out;
}
void FakeWebView2::clear_calls() { state_->calls.clear(); }
std::vector<std::string> FakeWebView2::violations() const { return state_->violations; }
std::optional<EnvironmentSeen> FakeWebView2::environment_seen() const { return state_->seen; }
int FakeWebView2::environments_created() const { return state_->environments; }

std::vector<HWND> FakeWebView2::hosts() const { return state_->hosts; }
bool FakeWebView2::has_web_view(HWND window) const { return state_->view(window) != nullptr; }
bool FakeWebView2::controller_closed(HWND window) const {
  const auto found = state_->controllers.find(window);
  return found != state_->controllers.end() && found->second->closed;
}
std::string FakeWebView2::source(HWND window) const {
  const FakeWebView* view = state_->view(window);
  return view ? view->source : std::string();
}
uint64_t FakeWebView2::navigation_id(HWND window) const {
  const FakeWebView* view = state_->view(window);
  return view ? view->navigations : 0;
}
std::vector<std::string> FakeWebView2::handlers(HWND window) const {
  const FakeWebView* view = state_->view(window);
  return view ? view->handler_order : std::vector<std::string>{};
}

FakeWebView2::Starting FakeWebView2::raise_navigation_starting(HWND window, std::string uri,
                                                               bool user_initiated, bool redirected,
                                                               std::optional<uint64_t> id) {
  FakeWebView* view = state_->view(window);
  if (!view) return {};
  const uint64_t given = id ? *id : ++view->navigations;
  if (id && *id > view->navigations) view->navigations = *id;
  return {view->raise_starting(uri, user_initiated, redirected, given), given};
}

void FakeWebView2::raise_navigation_completed(HWND window, uint64_t id, bool success, int web_error,
                                              std::optional<int> http_status) {
  if (FakeWebView* view = state_->view(window))
    view->raise_completed(id, success, web_error, http_status);
}

void FakeWebView2::raise_dom_content_loaded(HWND window, uint64_t id) {
  if (FakeWebView* view = state_->view(window)) view->raise_loaded(id);
}

bool FakeWebView2::raise_new_window_requested(HWND window, std::string uri) {
  FakeWebView* view = state_->view(window);
  if (!view) return false;
  const auto args = make<NewWindowArgs>(std::move(uri));
  for (const auto& h :
       view->handlers_of<ICoreWebView2NewWindowRequestedEventHandler>("NewWindowRequested")) {
    h->Invoke(view, args.Get());
  }
  return args->handled();
}

int FakeWebView2::raise_permission_requested(HWND window, std::string uri, int kind) {
  FakeWebView* view = state_->view(window);
  if (!view) return COREWEBVIEW2_PERMISSION_STATE_DEFAULT;
  const auto args = make<PermissionArgs>(std::move(uri), kind);
  for (const auto& h :
       view->handlers_of<ICoreWebView2PermissionRequestedEventHandler>("PermissionRequested")) {
    h->Invoke(view, args.Get());
  }
  return args->state();
}

void FakeWebView2::raise_document_title_changed(HWND window, std::wstring title) {
  FakeWebView* view = state_->view(window);
  if (!view) return;
  view->title = std::move(title);
  for (const auto& h :
       view->handlers_of<ICoreWebView2DocumentTitleChangedEventHandler>("DocumentTitleChanged")) {
    h->Invoke(view, nullptr);
  }
}

void FakeWebView2::raise_web_message(HWND window, std::wstring text,
                                     std::optional<std::string> source, bool is_string) {
  FakeWebView* view = state_->view(window);
  if (!view) return;
  ComPtr<FakeWebView> keep(view);
  const auto args =
      make<MessageArgs>(std::move(text), wide(source.value_or(view->source)), is_string);
  // Without a reference of the fake's own, as the runtime calls them: a Close inside the
  // handler leaves only the handler's own hold on itself.
  std::vector<ICoreWebView2WebMessageReceivedEventHandler*> raw;
  for (const auto& h : view->handlers["WebMessageReceived"]) {
    raw.push_back(static_cast<ICoreWebView2WebMessageReceivedEventHandler*>(h.Get()));
  }
  for (auto* h : raw) {
    const bool still = std::any_of(view->handlers["WebMessageReceived"].begin(),
                                   view->handlers["WebMessageReceived"].end(),
                                   [&](const ComPtr<IUnknown>& held) { return held.Get() == h; });
    if (still) h->Invoke(view, args.Get());
  }
}

void FakeWebView2::navigate_later(HWND window, std::string uri) {
  if (FakeWebView* view = state_->view(window)) view->navigate_later(uri);
}

void FakeWebView2::set_source(HWND window, std::string address) {
  if (FakeWebView* view = state_->view(window)) view->source = std::move(address);
}

HWND FakeWebView2::window() const { return state_->window; }
std::size_t FakeWebView2::pending_deliveries() const { return state_->deliveries.size(); }
void FakeWebView2::set_command_handler(std::function<LRESULT(const std::string&)> handler) {
  state_->command = std::move(handler);
}

}  // namespace tessivo::test
