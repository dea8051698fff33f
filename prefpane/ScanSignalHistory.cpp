/*
 * Keeps each scan as BSSID and dB pairs in a deque capped at kScansKept, dropping the oldest
 * first. signalsOf reads one BSSID back across every kept scan.
 */
#include "ScanSignalHistory.h"

#include <algorithm>

void ScanSignalHistory::addScan(const std::vector<std::shared_ptr<const ScanInfo>> &entries)
{
    std::vector<std::pair<QString, int32_t>> scan;
    scan.reserve(entries.size());
    for (const auto &entry : entries)
        if (entry)
            scan.emplace_back(entry->bssid(), entry->signalStrengthDb());
    m_scans.push_back(std::move(scan));
    // The sixth scan pushes out the first.
    while (int(m_scans.size()) > kScansKept)
        m_scans.pop_front();
}

std::vector<std::optional<int32_t>> ScanSignalHistory::signalsOf(const QString &bssid) const
{
    std::vector<std::optional<int32_t>> out;
    out.reserve(m_scans.size());
    for (const auto &scan : m_scans) {
        const auto found =
            std::find_if(scan.begin(), scan.end(), [&](const auto &entry) { return entry.first == bssid; });
        // Only the first match counts when a scan lists a BSSID twice.
        out.push_back(found != scan.end() ? std::optional<int32_t>(found->second) : std::nullopt);
    }
    return out;
}
