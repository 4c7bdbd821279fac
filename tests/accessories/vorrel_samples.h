// Texts of the anchor protocol that more than one test expects byte for byte.
#pragma once

// The unit's answer to a device-information command with id 7, before any
// device information was set.
inline constexpr const char* VORREL_DEVICE_INFO_AT_START =
    "{\n"
    "   \"apiver\" : 1,\n"
    "   \"id\" : 7,\n"
    "   \"type\" : \"vorrelMsgRsp\",\n"
    "   \"method\" : \"getDeviceInfo\",\n"
    "   \"result\" : \"vorrelResultNoMoreDevices\",\n"
    "   \"output\" : {\n"
    "      \"designation\" : \"vorrelDesignationPeripheral\",\n"
    "      \"macAddress\" : \"00:00:00:00:00:00\",\n"
    "      \"peerType\" : \"vorrelPeerTypeTarsel\",\n"
    "      \"deviceName\" : \"\",\n"
    "      \"version\" : 0,\n"
    "      \"connected\" : true,\n"
    "      \"battery\" : 0,\n"
    "      \"serialNumber\" : \"\"\n"
    "   }\n"
    "}\n";
