// The program's COM callback object: reference counting, the interfaces it answers to, and
// an Invoke that lets no exception out.
#include "win/base/com_handler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "win/ocr/ocr_abi.h"

namespace tessivo::win {
namespace {

using Handler = abi::IOcrResultCompletedHandler;

TEST(ComHandler, InvokeCallsTheCallableWithItsArguments) {
  abi::IOcrResultOperation* seen = nullptr;
  abi::AsyncStatus status = abi::AsyncStatus::Started;
  auto handler = make_com_handler<Handler>(Handler::iid,
                                           [&](abi::IOcrResultOperation* op, abi::AsyncStatus s) {
                                             seen = op;
                                             status = s;
                                             return HRESULT(S_FALSE);
                                           });
  ASSERT_TRUE(handler);
  auto* fake_operation = reinterpret_cast<abi::IOcrResultOperation*>(0x1234);
  EXPECT_EQ(handler->Invoke(fake_operation, abi::AsyncStatus::Error), S_FALSE);
  EXPECT_EQ(seen, fake_operation);
  EXPECT_EQ(status, abi::AsyncStatus::Error);
}

TEST(ComHandler, AnExceptionBecomesEFail) {
  auto handler = make_com_handler<Handler>(
      Handler::iid, [](abi::IOcrResultOperation*, abi::AsyncStatus) -> HRESULT {
        throw std::runtime_error("no");
      });
  ASSERT_TRUE(handler);
  EXPECT_EQ(handler->Invoke(nullptr, abi::AsyncStatus::Completed), E_FAIL);
}

TEST(ComHandler, AnswersToItsInterfacesOnly) {
  auto handler = make_com_handler<Handler>(
      Handler::iid, [](abi::IOcrResultOperation*, abi::AsyncStatus) { return S_OK; });
  for (const GUID& iid : {__uuidof(IUnknown), Handler::iid, kIidAgileObject}) {
    void* out = nullptr;
    EXPECT_EQ(handler->QueryInterface(iid, &out), S_OK);
    EXPECT_EQ(out, handler.Get());
    static_cast<IUnknown*>(out)->Release();
  }
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(handler->QueryInterface(__uuidof(IInspectable), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(handler->QueryInterface(Handler::iid, nullptr), E_POINTER);
}

TEST(ComHandler, TheCallableLivesAsLongAsTheLastReference) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  auto handler = make_com_handler<Handler>(
      Handler::iid,
      [held = std::move(held)](abi::IOcrResultOperation*, abi::AsyncStatus) { return S_OK; });
  handler->AddRef();  // another holder, such as the operation it was given to
  Handler* other = handler.Get();
  handler.Reset();
  EXPECT_FALSE(watch.expired());
  EXPECT_EQ(other->Release(), 0u);
  EXPECT_TRUE(watch.expired());
}

TEST(ComHandler, ReleasedInsideItsOwnInvokeTheCallableOutlivesTheCall) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  Handler* raw = nullptr;
  bool alive_after_release = false;
  auto handler = make_com_handler<Handler>(
      Handler::iid, [&, held = std::move(held)](abi::IOcrResultOperation*, abi::AsyncStatus) {
        raw->Release();  // the last reference but Invoke's own, as a Close inside the event
        alive_after_release = !watch.expired() && *held == 0;
        return S_OK;
      });
  raw = handler.Detach();
  EXPECT_EQ(raw->Invoke(nullptr, abi::AsyncStatus::Completed), S_OK);
  EXPECT_TRUE(alive_after_release);
  EXPECT_TRUE(watch.expired());  // gone once Invoke returned
}

}  // namespace
}  // namespace tessivo::win
