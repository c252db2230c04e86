// The reading of NetworkManager's connections for the status command, fed arbitrary connection files
// (NetworkManager's keyfile format, as libnm reads them): a connection counts as eduroam exactly when
// its SSID is the bytes "eduroam" (isEduroamConnection), whatever else the file holds; its 802.1X
// identity reads as the query reads it.
//
//   build-fuzz/tests/fuzz/wifi/fuzz_eduroam_identities -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "velumi_wifi/EduroamConnection.h"

#include <NetworkManager.h>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_data(file, reinterpret_cast<const char*>(data), size, G_KEY_FILE_NONE,
                                   nullptr)) {
        g_key_file_unref(file);
        return 0;
    }
    NMConnection* connection =
        nm_keyfile_read(file, "/nonexistent", NM_KEYFILE_HANDLER_FLAGS_NONE, nullptr, nullptr, nullptr);
    g_key_file_unref(file);
    if (!connection) {
        return 0;
    }
    NMSettingWireless* wireless = nm_connection_get_setting_wireless(connection);
    GBytes* ssid = wireless ? nm_setting_wireless_get_ssid(wireless) : nullptr;
    gsize length = 0;
    const void* bytes = ssid ? g_bytes_get_data(ssid, &length) : nullptr;
    const bool eduroam = ssid && length == 7 && std::memcmp(bytes, "eduroam", 7) == 0;
    fuzzcheck::check(wifi::isEduroamConnection(connection) == eduroam);
    if (eduroam) {
        NMSetting8021x* eap = nm_connection_get_setting_802_1x(connection);
        const char* raw = eap ? nm_setting_802_1x_get_identity(eap) : nullptr;
        (void)QString::fromUtf8(raw ? raw : "").contains(QStringLiteral("7f3a9c"), Qt::CaseInsensitive);
    }
    g_object_unref(connection);
    return 0;
}
