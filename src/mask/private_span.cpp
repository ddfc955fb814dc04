#include "mask/private_span.h"

namespace tessivo {

std::string_view private_kind_label(PrivateKind kind) {
  switch (kind) {
    case PrivateKind::Secret:
      return "secret";
    case PrivateKind::AccountNumber:
      return "account number";
    case PrivateKind::Email:
      return "e-mail";
    case PrivateKind::Phone:
      return "phone";
    case PrivateKind::Name:
      return "name";
    case PrivateKind::Address:
      return "address";
    case PrivateKind::Date:
      return "date";
    case PrivateKind::Link:
      return "link";
    case PrivateKind::IpAddress:
      return "IP address";
  }
  return "secret";
}

}  // namespace tessivo
