/* velto-info: prints the adaptor's state through the driver access library,
 * once or every second (--watch). A plain C client of the library. */
#include <velto/veltoAPI.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* Only GetSSID's status is checked. Every other value is printed as its variable stands after its
   getter, starting from these initial values; link 1 and WEP 1 print as "not connected" and "off". */
static void printState(VeltoDeviceContext *ctx)
{
    /* 33 bytes leave room for a 32-byte name and the terminator, and ssidLength tells GetSSID the
       32 bytes it may fill. */
    uint8_t ssid[33] = {0};
    size_t ssidLength = 32;
    uint32_t channel = 0, rate = 0, quality = 0, link = 1, radio = 0, wep = 1, decrypt = 0;
    int32_t rssi = 0;
    uint8_t mac[6] = {0};
    NDIS_802_11_NETWORK_INFRASTRUCTURE type = Ndis802_11AutoUnknown;

    /* A failed read prints as an empty name. */
    if (GetSSID(ctx, ssid, &ssidLength) != Status_Success)
        ssidLength = 0;
    ssid[ssidLength] = 0;
    GetNetworkType(ctx, &type);
    GetDSChannel(ctx, &channel);
    GetTxRate(ctx, &rate);
    GetRSSI(ctx, &rssi);
    GetLinkQuality(ctx, &quality);
    GetLinkState(ctx, &link);
    GetRadioState(ctx, &radio);
    GetWEPStatus(ctx, (NDIS_802_11_WEP_STATUS *)&wep);
    GetDecryptionStatus(ctx, &decrypt);
    GetMacAddress(ctx, mac);
    printf("adaptor %02x:%02x:%02x:%02x:%02x:%02x  radio %s\n", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5],
           radio ? "on" : "off");
    /* Connected means a link state of 0, and WEP on means a status of 0. The decryption warning
       appears only when connected with WEP on and the low byte of the decryption status is 0. */
    printf("network \"%s\" (%s)  channel %u  %s  WEP %s%s\n", (char *)ssid,
           type == Ndis802_11IBSS                 ? "ad hoc"
               : type == Ndis802_11Infrastructure ? "infrastructure"
                                                  : "unknown",
           channel, link == 0 ? "connected" : "not connected", wep == 0 ? "on" : "off",
           link == 0 && (decrypt & 0xff) == 0 && wep == 0 ? " (decryption failing)" : "");
    char rateText[16];
    if (rate == 5)
        snprintf(rateText, sizeof rateText, "5.5"); /* the driver's 5 stands for 5.5 */
    else
        snprintf(rateText, sizeof rateText, "%u", rate);
    printf("signal %d dB  link quality %u  rate %s Mb/s\n", rssi, quality, rateText);
}

/* The item count is read right after StartScan, with no wait in between. Each item's getter
   statuses are ignored, so a failed getter's field prints as its variable stands, starting from
   zero. */
static void printScan(VeltoDeviceContext *ctx)
{
    uint32_t count = 0;
    if (StartScan(ctx) != Status_Success || GetScanItemCount(ctx, &count) != Status_Success) {
        printf("scan failed\n");
        return;
    }
    printf("%u network(s) in range:\n", count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t name[33] = {0}, bssid[6] = {0};
        size_t nameLength = 0, bssidLength = 0;
        int32_t rssi = 0;
        uint32_t privacy = 0, mode = 0, freq = 0;
        GetScanItemSSID(ctx, i, name, &nameLength);
        GetScanItemBSSID(ctx, i, bssid, &bssidLength);
        GetScanItemRSSI(ctx, i, &rssi);
        GetScanItemPrivacy(ctx, i, &privacy);
        GetScanItemNetworkMode(ctx, i, &mode);
        GetScanItemFrequency(ctx, i, &freq);
        /* The length is capped at 32 so the terminator always lands inside the 33-byte array. */
        name[nameLength < 32 ? nameLength : 32] = 0;
        printf("  %-32s %02x:%02x:%02x:%02x:%02x:%02x  %4d dB  %u kHz  %s%s\n", (char *)name, bssid[0], bssid[1],
               bssid[2], bssid[3], bssid[4], bssid[5], rssi, freq, mode == Ndis802_11IBSS ? "ad hoc" : "infra",
               privacy ? "  WEP" : "");
    }
}

/* Joins an open infrastructure network by name. */
static int join(const char *name)
{
    /* Exits with 2 for a name over 32 bytes, before the adaptor is opened, and with 1 when the
       adaptor cannot be opened or a step fails. The steps run in order: network type, WEP off,
       then the name, each only if the one before succeeded. The context is closed before the
       result is reported. */
    VeltoDeviceContext ctx;
    memset(&ctx, 0, sizeof ctx);
    size_t length = strlen(name);
    if (length > 32) {
        fprintf(stderr, "velto-info: a network name has at most 32 bytes\n");
        return 2;
    }
    if (VeltoAPIInitialize(&ctx) != Status_Success) {
        fprintf(stderr, "velto-info: no adaptor present\n");
        return 1;
    }
    status_t status = SetNetworkType(&ctx, Ndis802_11Infrastructure);
    if (status == Status_Success)
        status = SetWEPStatus(&ctx, Ndis802_11WEPDisabled);
    if (status == Status_Success)
        status = SetSSID(&ctx, (const uint8_t *)name, length);
    VeltoAPIUninitialize(&ctx);
    if (status != Status_Success) {
        fprintf(stderr, "velto-info: joining \"%s\" failed (status 0x%x)\n", name, (unsigned)status);
        return 1;
    }
    return 0;
}

/* --join needs exactly one name after it and --watch must stand alone; any other argument prints
   the usage and exits with 2. */
int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "--join") == 0)
        return join(argv[2]);
    int watch = argc > 1 && strcmp(argv[1], "--watch") == 0;
    if (argc > 2 || (argc > 1 && !watch)) {
        fprintf(stderr, "usage: velto-info [--watch | --join NETWORK]\n");
        return 2;
    }
    /* Runs one pass without --watch, or one pass a second with it. Each pass opens the adaptor
       anew and closes it again, even after a failed open, and flushes standard output so each
       report shows at once when piped. */
    do {
        if (!VeltoAdapterIsAvailable()) {
            printf("no adaptor present\n");
        } else {
            VeltoDeviceContext ctx;
            memset(&ctx, 0, sizeof ctx);
            if (VeltoAPIInitialize(&ctx) != Status_Success) {
                printf("cannot open the adaptor\n");
            } else {
                printState(&ctx);
                printScan(&ctx);
            }
            VeltoAPIUninitialize(&ctx);
        }
        fflush(stdout);
        if (watch)
            sleep(1);
    } while (watch);
    return 0;
}
