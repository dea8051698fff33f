#include "DriverJobs.h"

namespace pane::jobs {

namespace {

// A status refresh with the attach it may make. The attach refreshes the
// status itself (nested), and that refresh must not attach again when the
// connection is lost while the card's settings are read: one attach per
// refresh, never from inside one.
class StatusSequence {
public:
    StatusSequence(VeltoNIC &nic, bool attached) : m_nic(nic) { m_result.attached = attached; }

    StatusResult take() { return std::move(m_result); }

    void refresh()
    {
        // The scan-pending check is the pane's, made before this job was
        // posted; an attach starts its scan only after its nested refresh.
        if (!m_nic.cardIsPresent()) {
            if (m_result.attached) {
                m_result.attached = false;
                add(StatusStep::Unattached);
            }
            return;
        }
        // A card that went and came back between two ticks left us attached
        // to a lost connection: attach again, as when the card returns.
        bool lost = false;
        if (m_result.attached && !m_nic.connectionIsOpen()) {
            m_result.attached = false;
            lost = true;
        }
        if (!m_result.attached && !attachOnce(lost))
            return;
        m_nic.updateNetProperties();
        m_nic.updateCardProperties();
        add(StatusStep::StatusRead, NicSnapshot::of(m_nic));
    }

    // `lost`: the controller was attached and its connection is gone (the
    // controller then closes it before opening anew).
    bool attachOnce(bool lost)
    {
        if (m_attaching)
            return false;
        m_attaching = true;
        m_result.attached = lost ? m_nic.attachAgainIfLost() : m_nic.attachToDriver();
        if (m_result.attached) {
            // The channels this card may use, for the ad hoc channel popup;
            // a failed read keeps the list as it was.
            m_nic.updateNetAllowedChannels();
            // What a newly attached card shows: its settings and information,
            // then its status, then the networks in range scanned anew.
            add(StatusStep::Attached, readCard(m_nic));
            refresh();
            rescan();
        }
        m_attaching = false;
        if (m_result.attached && !m_nic.connectionIsOpen())
            m_result.attached = false;  // lost again while its settings were read
        if (!m_result.attached)
            add(StatusStep::Unattached);
        return m_result.attached;
    }

    void rescan()
    {
        StatusStep scan;
        scan.kind = StatusStep::ScanStarted;
        scan.scanStarted = startScan(m_nic, /*clearList=*/true);
        m_result.steps.push_back(std::move(scan));
    }

private:
    void add(StatusStep::Kind kind, NicSnapshot snapshot = {})
    {
        StatusStep step;
        step.kind = kind;
        step.snapshot = std::move(snapshot);
        m_result.steps.push_back(std::move(step));
    }

    VeltoNIC &m_nic;
    StatusResult m_result;
    bool m_attaching = false;
};

}  // namespace

NicSnapshot readCard(VeltoNIC &nic)
{
    nic.updateCardInfo();
    nic.updateCardProperties();
    return NicSnapshot::of(nic);
}

StatusResult refreshStatus(VeltoNIC &nic, bool attached)
{
    StatusSequence sequence(nic, attached);
    sequence.refresh();
    return sequence.take();
}

StatusResult select(VeltoNIC &nic)
{
    StatusSequence sequence(nic, false);
    sequence.attachOnce(/*lost=*/false);
    sequence.rescan();
    return sequence.take();
}

bool startScan(VeltoNIC &nic, bool clearList)
{
    if (clearList)
        nic.clearScanList();
    return nic.startScan();
}

ScanRead readScan(VeltoNIC &nic)
{
    ScanRead read;
    read.present = nic.cardIsPresent();
    if (read.present) {
        nic.updateScanList();
        read.snapshot = NicSnapshot::of(nic);
    }
    return read;
}

ApplyResult apply(VeltoNIC &nic, const SettingsChange &change)
{
    ApplyResult r;
    if (change.band)
        nic.setCardFreqBand(*change.band);
    if (change.radio)
        r.radioRefused = !nic.setCardRadioState(*change.radio);
    if (change.powerSave)
        r.powerSaveRefused = !nic.setCardPowerSaveMode(*change.powerSave);
    if (change.authentication)
        r.authenticationRefused = !nic.setCardAuthenticationMode(*change.authentication);
    if (change.mdc)
        r.mdcRefused = !nic.setCardMdcMode(*change.mdc);
    r.card = readCard(nic);
    return r;
}

}  // namespace pane::jobs
