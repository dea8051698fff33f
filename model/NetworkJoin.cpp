#include "velto/NetworkJoin.h"

#include <algorithm>
#include <utility>

NetworkJoin::Steps NetworkJoin::join(VeltoNIC &nic, const NetProperties &record)
{
    Steps r;
    r.typeSet = nic.setNetType(record.type());
    if (record.privacy() == PrivacyWEP)
        r.keySet = nic.setNetWepKey(record.wepKey(), record.wepKeyIndex());
    r.defaultKeySet = nic.setNetDefaultWepKey(record.wepKeyIndex());
    r.privacySet = nic.setNetPrivacy(record.privacy());
    if (record.type() == NetTypeIBSS) {
        r.channel = record.channel();
        r.channelSet = nic.setNetChannel(record.channel());
    }
    r.nameSet = nic.setNetSSID(record.name());
    r.snapshot = NicSnapshot::of(nic);
    return r;
}

NetworkJoin::Choice NetworkJoin::choose(const PreferredNetworks::List &list, const ScanInfo &entry,
                                        std::shared_ptr<NetProperties::ChannelList> allowedChannels)
{
    Choice choice;
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto &r) { return r && *r == entry.name(); });
    if (found != list.end()) {
        choice.index = int(found - list.begin());
        choice.record = *found;
        // A record stored with WEP is joined as it is, also where the
        // network in range shows none; one stored without needs a key.
        choice.way = entry.privacy() == PrivacyNONE || choice.record->privacy() != PrivacyNONE ? Way::Preferred
                                                                                               : Way::KeyForPreferred;
        return choice;
    }
    choice.record = std::make_shared<NetProperties>();
    choice.record->setName(entry.name());
    choice.record->setType(entry.type());
    choice.record->setChannel(entry.channel());
    choice.record->setAllowedChannels(std::move(allowedChannels));
    choice.record->setPrivacy(entry.privacy());
    choice.way = entry.privacy() == PrivacyWEP ? Way::KeyForNew : Way::NewPreferred;
    return choice;
}

void NetworkJoin::putOnTop(PreferredNetworks::List &list, const Choice &choice)
{
    if (choice.index >= 0 && choice.index < int(list.size()) && list[size_t(choice.index)] == choice.record) {
        std::rotate(list.begin(), list.begin() + choice.index, list.begin() + choice.index + 1);
        return;
    }
    list.insert(list.begin(), choice.record);
}

NetworkJoin::InRange NetworkJoin::joinInRange(VeltoNIC &nic, const ScanInfo &entry, const QString &path)
{
    PreferredNetworks::List list = PreferredNetworks::load(path);
    // A list of the new record's own: the controller's stays the controller's.
    std::shared_ptr<NetProperties::ChannelList> channels;
    if (const auto current = nic.netProps()->allowedChannels())
        channels = std::make_shared<NetProperties::ChannelList>(*current);
    const Choice choice = choose(list, entry, std::move(channels));
    InRange r;
    r.way = choice.way;
    r.name = entry.name();
    if (choice.needsKey())
        return r;
    // The controller keeps the key it is given: a record of its own.
    r.steps = join(nic, *choice.record->deepCopy());
    // Stored into the list as the file holds it now, under its lock: another
    // program may have changed it while the driver worked. The record named
    // like the entry goes to the top; the one joined when there is none.
    const auto stored = PreferredNetworks::edit(
        [&](PreferredNetworks::List &fresh) {
            Choice now = choose(fresh, entry, nullptr);
            if (now.index < 0)
                now.record = choice.record;
            putOnTop(fresh, now);
            return true;
        },
        path);
    r.stored = stored == PreferredNetworks::EditResult::Saved;
    return r;
}

NetworkJoin::InRange NetworkJoin::joinInRange(VeltoNIC &nic, const ScanInfo &entry)
{
    return joinInRange(nic, entry, PreferredNetworks::defaultPath());
}
