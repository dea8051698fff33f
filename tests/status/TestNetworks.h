// A preferred-network record for the tray tests: infrastructure, and WEP with
// a 40-bit hexadecimal key when one is given.
#pragma once

#include "velto/NetProperties.h"
#include "velto/WEPKey.h"

#include <QString>

#include <memory>

namespace status_test {

inline std::shared_ptr<NetProperties> network(const QString &name, const QString &hexKey = {})
{
    auto net = std::make_shared<NetProperties>();
    net->setName(name);
    net->setType(NetTypeESS);
    if (!hexKey.isEmpty()) {
        auto key = std::make_shared<WEPKey>();
        key->setKeyWithString(hexKey, WepKeyLenHex40);
        net->setWepKey(key);
        net->setPrivacy(PrivacyWEP);
    }
    return net;
}

}  // namespace status_test
