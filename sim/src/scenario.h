// Scenario files: the card's identity and the networks in range, as JSON.
//
// {
//   "card": {                         every member optional
//     "mac": "00:0a:95:5e:71:02",
//     "primaryFirmware": "0x00010803", "secondaryFirmware": 67586,
//     "stationName": "Velto", "adapterState": 1, "cardState": 1,
//     "allowedChannels": [1, 2, ..., 11], "channel": 10
//   },
//   "networks": [                     at most 256
//     { "ssid": "Harbour", "bssid": "00:40:96:a1:b2:c3",
//       "channel": 6,                 or "frequency": 2437000 (kHz)
//       "rssi": -48, "mode": "infrastructure" | "adhoc",
//       "wepKey": "0a1b2c3d4e",       hex, 5 or 13 bytes; makes it a WEP network
//       "privacy": 1,                 optional, the scan list's Privacy word
//       "beaconPeriod": 100, "atimWindow": 0,
//       "rates": "82848b9600000000" } 8 bytes in hex
//   ]
// }
#pragma once

#include "card.h"
#include "files.h"

#include <string>

namespace velto::sim {

// Parses a scenario; false with a message naming the faulty member.
bool parseScenario(const std::string &json, Scenario &out, std::string *error);

// "aa:bb:cc:dd:ee:ff"
std::string macText(const Mac &mac);

}  // namespace velto::sim
