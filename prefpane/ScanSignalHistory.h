#pragma once

#include "velto/ScanInfo.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// The signal each network in range had at the last few scans, so that the
/// table can tell a steady access point from one that comes and goes.
/// Keeps kScansKept scans and only the entries each of them listed: what is
/// held is bounded by the scans, however long the pane stays open.
class ScanSignalHistory final {
public:
    static constexpr int kScansKept = 5;

    /// One scan's results (the entries as the table shows them).
    void addScan(const std::vector<std::shared_ptr<const ScanInfo>> &entries);
    void clear() { m_scans.clear(); }

    int scanCount() const { return int(m_scans.size()); }
    /// The signal in dB of `bssid` at each kept scan, oldest first; empty
    /// where that scan did not list it.
    std::vector<std::optional<int32_t>> signalsOf(const QString &bssid) const;

private:
    // Newest last; each scan's entries as BSSID and dB.
    std::deque<std::vector<std::pair<QString, int32_t>>> m_scans;
};
