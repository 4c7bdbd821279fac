// The settings-ID registry: every FOURCHARID the system names, in one table.
//
// A FOURCHARID is four 8-bit characters in memory order, the first character
// in the least significant byte ("SLNG" is 0x474E4C53). The first character
// gives the class of an entry: 'S' persistent settings, 'I' live values,
// 'T' task mailboxes, 'B' and 'Q' data-box choices, 'C' current state,
// 'A' analogue readings.
//
// To add an entry, add one row to H_DBIDS_LIST: it gives the constant
// DBID_<name> and a row of H_DBIDS_aRegistry (checked by a test: four
// printable characters, no id twice).
#pragma once

#include <cstddef>

#include "kernel/l_types.h"

// Every id is held and compared as one whole integer of this type: the enum constants, the Id
// field of each registry row and the sorted copy that H_DBIDS_bKnown searches. Sorting and
// searching therefore follow integer order, not text order. Because the fourth character sits in
// the top byte, it decides the order first: "SLNG" sorts before "SLNS" because 'G' is less than
// 'S', and the first three characters only matter when the fourth ones are equal. The packing
// shifts a byte left by 24, so the type needs at least 32 bits to hold the fourth character.
typedef U32 FOURCHARID;

// The FOURCHARID of a four-character text, first character in the low byte.
constexpr FOURCHARID H_DBIDS_Id(const char (&z)[5]) {
  // The parameter is a reference to an array of exactly five chars, so only a literal of four
  // characters plus its terminator binds to it; a name of three or five characters fails to
  // compile. The terminator in z[4] is never read. Each character is cast to U8 before it is
  // widened, so a char with its high bit set cannot spread sign bits into the higher bytes. Shifts
  // bind tighter than the ors, so each byte is shifted into place before the four are joined.
  // Example: "ABCD" gives 0x41 | 0x42<<8 | 0x43<<16 | 0x44<<24 = 0x44434241. Because the function
  // is constexpr, the enum below can use it to make compile-time constants.
  return static_cast<FOURCHARID>(static_cast<U8>(z[0])) |
         static_cast<FOURCHARID>(static_cast<U8>(z[1])) << 8 |
         static_cast<FOURCHARID>(static_cast<U8>(z[2])) << 16 |
         static_cast<FOURCHARID>(static_cast<U8>(z[3])) << 24;
}

// X(name, what the entry holds)
#define H_DBIDS_LIST(X)                                                    \
  /* user interface */                                                     \
  X(SLNG, "current user-interface language (LANGUAGE)")                    \
  X(SLNS, "language set: 0 all languages, 1 the Asian set")                \
  /* units the user chose, one per kind of quantity (UNIT_TYPE) */         \
  X(SUTE, "temperature and temperature-offset units")                      \
  X(SUSP, "speed units")                                                   \
  X(SUDS, "distance units")                                                \
  X(SUHD, "heading units")                                                 \
  X(SUDP, "depth units")                                                   \
  X(SUPR, "pressure units")                                                \
  X(SUAT, "altitude units")                                                \
  /* identity of the unit and its firmware */                              \
  X(SMDL, "model number (MODEL_TYPE)")                                     \
  X(SIMT, "international mode type, 1 or 2")                               \
  X(SFVR, "firmware version last run, major * 1000 + minor")               \
  X(SAGS, "operating-time copy kept by grouped waypoint management")       \
  X(SAGE, "operating time")                                                \
  X(CREV, "hardware revision")                                             \
  X(TACC, "accessory communication task's mailbox")                        \
  /* unit header: kept in the persistent store and saved as they change */ \
  X(NVER, "format version of the persistent store (-8)")                   \
  X(FFST, "persistent special record")                                     \
  X(SCFO, "unit configuration")                                            \
  X(SENB, "unit header entry")                                             \
  X(SENU, "serial number, serial part")                                    \
  X(SEDB, "unit header entry")                                             \
  X(SEDU, "serial number, date part")                                      \
  X(SEIB, "unit header entry")                                             \
  X(SEIU, "serial number, line part")                                      \
  X(SETB, "unit header entry")                                             \
  X(SCOM, "unit header entry")                                             \
  X(SSTD, "unit header entry")                                             \
  X(SMAC, "unit header entry")                                             \
  /* saved even in the burn-in and point-of-sale states */                 \
  X(SCUO, "saved in every system state")                                   \
  X(SCOP, "saved in every system state")                                   \
  X(SNNS, "saved in every system state")                                   \
  X(SFID, "saved in every system state")                                   \
  X(SFSR, "saved in every system state")                                   \
  X(STMD, "saved in every system state")                                   \
  X(SDBV, "saved in every system state")                                   \
  X(SDEN, "saved in every system state")                                   \
  X(SNNT, "saved in every system state")                                   \
  X(SNMV, "saved in every system state")                                   \
  /* back-light */                                                         \
  X(SBAK, "back-light level 0-10")                                         \
  X(SICE, "ice-fishing mode")                                              \
  /* factory test */                                                       \
  X(TTST, "mailbox of the factory test task")                              \
  X(STTP, "factory tests passed: bit 30 the in-line test")                 \
  /* current state */                                                      \
  X(CCST, "system state (SYSTEM_STATE)")                                   \
  X(CVEW, "current view")                                                  \
  X(SVEW, "view shown when the unit was last switched off")                \
  X(CDSM, "the point-of-sale demo shows its own messages")                 \
  X(SMSG, "simulation and playback banner on")                             \
  X(SMSU, "super user: offers the banner's menu item")                     \
  X(CKCK, "key clicks on")                                                 \
  /* tones and alarms */                                                   \
  X(STON, "tone pitch (TONE_PITCH)")                                       \
  X(TTON, "mailbox of the tone task")                                      \
  X(TALR, "mailbox of the alarm task")                                     \
  X(STAW, "count-down timer's set time, seconds")                          \
  X(SDA1, "alarm setting kept for its default only")                       \
  X(SDA2, "alarm setting kept for its default only")                       \
  X(SATP, "alarm setting kept for its default only")                       \
  X(SWTP, "alarm setting kept for its default only")                       \
  X(SAI1, "alarm setting kept for its default only")                       \
  X(SAI2, "alarm setting kept for its default only")                       \
  X(SAI4, "alarm setting kept for its default only")                       \
  X(SAI5, "alarm setting kept for its default only")                       \
  X(SAI6, "alarm setting kept for its default only")                       \
  X(SAI7, "alarm setting kept for its default only")                       \
  X(SAI8, "alarm setting kept for its default only")                       \
  X(SAI9, "alarm setting kept for its default only")                       \
  X(SAIA, "alarm setting kept for its default only")                       \
  X(SAIC, "alarm setting kept for its default only")                       \
  X(TBAT, "mailbox of the battery task")                                   \
  X(SLBV, "low-battery alarm set point, volts (8.0 or less: off)")         \
  X(TSPD, "mailbox of the speed task")                                     \
  X(SCAS, "paddle-wheel calibration, percent (-20 to 20)")                 \
  X(SFSP, "the speed was put into a readout box once")                     \
  X(BSTW, "readout choice: the speed through water")                       \
  X(STLT, "trip log time, seconds")                                        \
  X(ITLS, "average trip speed")                                            \
  X(TTEM, "mailbox of the water-temperature task")                         \
  X(SATM, "temperature alarm set point (below 0.1: off)")                  \
  X(SCAT, "temperature sensors' calibration, display units")               \
  X(SATX, "temperature alarm setting kept for its default only")           \
  X(SCAX, "paddle-wheel sensor's calibration copy")                        \
  X(SFTM, "the temperature was put into a readout box once")               \
  X(IFTS, "transducer temperature sensor found")                           \
  X(IFTA, "paddle-wheel temperature sensor found")                         \
  X(CMNU, "kind of menu open (ACTIVE_MENU)")                               \
  X(CUSR, "menu user mode")                                                \
  X(SUSR, "menu user mode kept across starts")                             \
  X(SBMO, "phone-app link on")                                             \
  X(SRDF, "restore the factory defaults at the next start")                \
  X(SSRD, "restore the sonar defaults at the next start")                  \
  X(TNAV, "mailbox of the navigation task")                                \
  X(TCRT, "mailbox of the chart task")                                     \
  X(ICWP, "waypoint under the cursor (slot, 0xFFFF none)")                 \
  X(CLWC, "last waypoint created (slot)")                                  \
  X(ITWP, "go-to target waypoint (slot, 0xFFFF none)")                     \
  X(IGWP, "waypoint the grid is drawn around (slot)")                      \
  X(SWID, "default waypoint name counter")                                 \
  X(SGID, "default group name counter")                                    \
  X(SWCN, "waypoint counter of the manager's lists")                       \
  X(SRCN, "route counter of the manager's lists")                          \
  X(IPNE, "autopilot link present (never written)")                        \
  X(CLRT, "last route saved (slot)")                                       \
  X(SNCS, "chart scale (pixels-per-metre exponent)")                       \
  X(SUID, "this unit's id in track links (1-31 shifted left by 6)")        \
  X(SNDG, "default group that new items join (group id)")                  \
  X(CGRP, "groups in use: 1")                                              \
  X(IOWP, "origin waypoint of the navigation (slot, 0xFFFF none)")         \
  X(IDWP, "destination waypoint of the navigation (slot)")                 \
  X(IDST, "distance travelled while navigating")                           \
  X(IETM, "seconds since the navigation began")                            \
  X(ICMG, "course made good")                                              \
  X(ISMG, "speed made good")                                               \
  X(IDTF, "distance to go to the route's end")                             \
  X(ITTG, "time to go to the next waypoint")                               \
  X(ITTF, "time to go to the route's end")                                 \
  X(IETA, "arrival time at the next waypoint")                             \
  X(IETF, "arrival time at the route's end")                               \
  X(SNAO, "off-course alarm distance")                                     \
  /* the navigation task's settings and live values */                     \
  X(CNDA, "drift alarm distance (0 off)")                                  \
  X(SCCP, "course projection line (0-3)")                                  \
  X(SCTV, "current track shown")                                           \
  X(IARO, "automatic range override")                                      \
  X(IARA, "automatic range active")                                        \
  X(IAZR, "chart's automatic zoom to be restored")                         \
  X(KZHD, "chart zoom held")                                               \
  X(CCRT, "route being travelled (index, -1 none)")                        \
  X(IRT0, "route under the cursor 0")                                      \
  X(IRT1, "route under the cursor 1")                                      \
  X(IRT2, "route under the cursor 2")                                      \
  X(IRT3, "route under the cursor 3")                                      \
  X(IRT4, "route under the cursor 4")                                      \
  X(SAZM, "chart auto zoom")                                               \
  X(SARS, "chart auto range")                                              \
  X(SVOS, "vessel offset")                                                 \
  X(SNOS, "vessel offset speed")                                           \
  X(SNAA, "arrival alarm radius (0 off)")                                  \
  X(SNTI, "trackpoint interval, seconds")                                  \
  X(SNTD, "track minimum distance")                                        \
  X(SNWP, "waypoint proximity flags shown")                                \
  X(SNWD, "waypoint decluttering")                                         \
  X(SNGA, "trolling grid rotation, degrees")                               \
  X(SNCR, "casting rings radius (0 off)")                                  \
  X(SNUP, "north-up indicator shown")                                      \
  X(SCUV, "chart course-up")                                               \
  X(SCOR, "chart orientation of the range-mark labels")                    \
  X(SNBS, "bird's-eye zoom index")                                         \
  X(SNCL, "chart zoom kept with the chart scale")                          \
  X(INCN, "manager preview chart zoom index")                              \
  X(SNLT, "simulator start latitude (mercator metres)")                    \
  X(SNLN, "simulator start longitude (mercator metres)")                   \
  X(SWDI, "default waypoint icon")                                         \
  X(STOS, "ask for an icon when marking")                                  \
  X(SSCW, "saved-track colour word")                                       \
  X(SSDW, "saved-track default word")                                      \
  X(SPVO, "bird's-eye field of view outlined on the chart")                \
  X(SNDC, "default colour of saved tracks")                                \
  X(SNCC, "current track colour")                                          \
  X(SNCP, "current track style")                                           \
  X(SVNA, "chart view switched on")                                        \
  X(SV17, "ice chart view switched on")                                    \
  X(SVHI, "bird's-eye view switched on")                                   \
  X(SVCB, "chart and bird's-eye view switched on")                         \
  X(SZCB, "chart and bird's-eye split, percent")                           \
  X(SVCC, "chart and chart view switched on")                              \
  X(SV20, "chart and chart view switched on (second)")                     \
  X(SZCC, "chart and chart split, percent")                                \
  X(SV19, "ice chart and 2D view switched on")                             \
  X(SVCO, "chart and 2D view switched on")                                 \
  X(SZCO, "chart and 2D split, percent")                                   \
  X(SV18, "ice chart and flasher view switched on")                        \
  X(SZGZ, "chart and flasher split, percent")                              \
  X(SVIC, "chart instrument view switched on")                             \
  X(SVI2, "chart, bird's-eye and instrument view switched on")             \
  X(SZI2, "chart, bird's-eye and instrument split, percent")               \
  X(IDLT, "drift alarm centre, latitude")                                  \
  X(IDLN, "drift alarm centre, longitude")                                 \
  X(KZMC, "chart zoom, main chart")                                        \
  X(KZLC, "chart zoom, left chart")                                        \
  X(KSMC, "chart scale, main chart")                                       \
  X(KSLC, "chart scale, left chart")                                       \
  X(KTMC, "chart zoom time, main chart")                                   \
  X(KTLC, "chart zoom time, left chart")                                   \
  X(OMLC, "chart offset, main, last x")                                    \
  X(OLLC, "chart offset, left, last x")                                    \
  X(OLPC, "chart offset, left, pan")                                       \
  X(OMPC, "chart offset, main, pan")                                       \
  X(OMCC, "chart offset, main, count")                                     \
  X(OLCC, "chart offset, left, count")                                     \
  X(OSXS, "vessel offset, small chart x")                                  \
  X(OSYS, "vessel offset, small chart y")                                  \
  X(OSXL, "vessel offset, large chart x")                                  \
  X(OSYL, "vessel offset, large chart y")                                  \
  X(CTRE, "current track recording")                                       \
  X(ICHD, "bird's-eye heading offset")                                     \
  X(ICHH, "chart cursor heading")                                          \
  X(ICPM, "chart pixels per 2^20 mercator metres of the last render")      \
  X(IBCR, "bird's-eye pane's right edge")                                  \
  X(IBCX, "bird's-eye centre offset x")                                    \
  X(IBCY, "bird's-eye centre offset y")                                    \
  X(IBEO, "bird's-eye eye offset, mercator metres")                        \
  X(IBPM, "bird's-eye pixels per 2^20 mercator metres")                    \
  X(QTTG, "data-box choice: time to go")                                   \
  X(QXTE, "data-box choice: cross-track error")                            \
  X(BSOG, "data-box choice: speed over ground")                            \
  X(QVMG, "data-box choice: velocity made good")                           \
  X(ICPX, "cursor point on the screen, x")                                 \
  X(ICPY, "cursor point on the screen, y")                                 \
  X(ICBH, "bearing from the boat to the cursor")                           \
  X(ICBD, "distance from the boat to the cursor")                          \
  X(ICDP, "depth under the sonar cursor")                                  \
  X(ICCD, "depth of the sonar cursor")                                     \
  X(ICLV, "sonar cursor has a position")                                   \
  X(ICCV, "cursor visible in the zoom views")                              \
  X(ICLT, "cursor position, mercator metres north")                        \
  X(ICLN, "cursor position, mercator metres east")                         \
  X(ICTD, "cursor latitude, degrees")                                      \
  X(ICND, "cursor longitude, degrees")                                     \
  X(MOBX, "man-overboard position, first box")                             \
  X(MOBY, "man-overboard position, second box")                            \
  X(MOBT, "time since the man-overboard")                                  \
  X(SSPL, "2D sonar palette")                                              \
  X(SSSC, "side imaging palette")                                          \
  X(SDSC, "down imaging palette")                                          \
  X(DDB1, "debug box 1")                                                   \
  X(DDB2, "debug box 2")                                                   \
  X(DDB3, "debug box 3")                                                   \
  X(DDB4, "debug box 4")                                                   \
  X(DDB5, "debug box 5")                                                   \
  X(DDB6, "debug box 6")                                                   \
  X(BTIM, "choice: time and date")                                         \
  X(BSUN, "choice: sunrise and sunset")                                    \
  X(BMPH, "choice: moon phases")                                           \
  X(QCOS, "choice: CMG over SMG")                                          \
  X(QTOC, "choice: TRK over CMG")                                          \
  X(QWTG, "choice: waypoint over TTG")                                     \
  X(QETA, "choice: next waypoint, ETA and DTG")                            \
  X(QETF, "choice: route's end, ETA and DTG")                              \
  X(QDTG, "choice: next waypoint, TTG and DTG")                            \
  X(QDTF, "choice: route's end, TTG and DTG")                              \
  X(ITRK, "bearing from origin to destination, degrees true")              \
  X(IBRG, "bearing to the destination, degrees true")                      \
  X(IXTE, "cross-track error, signed")                                     \
  X(IDTG, "distance to go")                                                \
  X(IDCV, "closing velocity towards the destination")                      \
  X(IACE, "arrival circle entered")                                        \
  X(IPPD, "perpendicular at the destination passed")                       \
  X(SDPO, "transducer depth offset")                                       \
  X(ITMP, "water temperature")                                             \
  X(SLTZ, "local time zone, minutes")                                      \
  X(SDST, "daylight saving time on")                                       \
  X(ISPD, "boat speed (GPS or paddle wheel)")                              \
  X(SO01, "NMEA port 1 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO02, "NMEA port 2 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO03, "NMEA port 3 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO04, "NMEA port 4 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO05, "NMEA port 5 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO06, "NMEA port 6 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO07, "NMEA port 7 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO08, "NMEA port 8 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO09, "NMEA port 9 output: choice in bits 0-1, kept bits 2-4")         \
  X(SO10, "NMEA port 10 output: choice in bits 0-1, kept bits 2-4")        \
  X(SO11, "NMEA port 11 output: choice in bits 0-1, kept bits 2-4")        \
  X(SO12, "NMEA port 12 output: choice in bits 0-1, kept bits 2-4")        \
  X(SO13, "NMEA port 13 output: choice in bits 0-1, kept bits 2-4")        \
  X(SO14, "NMEA port 14 output: choice in bits 0-1, kept bits 2-4")        \
  X(CNVR, "the persistent store is ready")                                 \
  X(CSBM, "standby: back-light off, keys captured")                        \
  X(CZLV, "zoom level")                                                    \
  X(SPAL, "colour palette: 1 day, 3 night")                                \
  X(SSEN, "sonar on")                                                      \
  X(SQCD, "quick set-up done")                                             \
  X(SCDW, "cleared when factory defaults are restored")                    \
  X(SCIW, "cleared when factory defaults are restored")                    \
  X(CSD0, "memory-card state of slot 0")                                   \
  X(CSD1, "memory-card state of slot 1")                                   \
  X(DSFB, "page on display at the display task's start (none)")            \
  /* start-up: the transducer warning and the quick set-up */              \
  X(HACH, "transducer warning acknowledged (0 when it goes)")              \
  X(SSTS, "selected transducer (27 the ice transducer)")                   \
  X(SSMD, "deepest depth to ping, 0 automatic")                            \
  X(SSWA, "water type: 0 fresh, 1 salt deep, 2 salt shallow")              \
  X(LSTS, "transducer chosen in the quick set-up")                         \
  /* views the view-selection menu offers: switched on or off */           \
  X(SVSO, "sonar view switched on")                                        \
  X(SVSZ, "sonar zoom view switched on")                                   \
  X(SV14, "ice sonar view switched on")                                    \
  X(SV10, "ice sonar zoom view switched on")                               \
  X(SVSS, "split sonar view switched on")                                  \
  X(SV16, "ice split sonar view switched on")                              \
  X(SVBD, "big digits view switched on")                                   \
  X(SV15, "ice big digits view switched on")                               \
  X(SV13, "flasher view switched on")                                      \
  X(SV12, "flasher and sonar view switched on")                            \
  X(SV11, "flasher and sonar zoom view switched on")                       \
  X(SVDH, "side and down combination view switched on")                    \
  X(SSDH, "side, sonar and down combination view switched on")             \
  X(SVST, "system status view switched on")                                \
  X(SVAC, "accessory test view switched on")                               \
  X(SVGD, "GPS diagnostic view switched on")                               \
  X(SVDR, "downrigger view switched on")                                   \
  /* written by a utility of a left-out feature */                         \
  X(CACD, "downloaded maps updated")                                       \
  X(CALL, "all maps updated")                                              \
  /* task mailboxes */                                                     \
  X(TNVR, "mailbox of the NVRAM task")                                     \
  X(TTAR, "mailbox of the start-up task")                                  \
  X(TDSP, "mailbox of the display task")                                   \
  X(TVUE, "mailbox of the view task")                                      \
  X(TKBD, "mailbox of the keyboard task")                                  \
  X(TVKY, "mailbox of the view-key task")                                  \
  X(TMNU, "mailbox of the menu task")                                      \
  X(TMBX, "mailbox of the message-box task")                               \
  /* message boxes and the view-selection menu */                          \
  X(IBMU, "answer state of the base-map update box")                       \
  X(SNID, "NMEA 2000 network present: 1 offers its views")                 \
  X(IVNG, "NMEA 2000 gauge view switched on")                              \
  X(IVN1, "NMEA 2000 one-engine view switched on")                         \
  X(IVNE, "NMEA 2000 two-engine view switched on")                         \
  X(IVND, "NMEA 2000 data view switched on")                               \
  /* start-up */                                                           \
  X(ITXD, "transducer detected")                                           \
  X(ECPM, "start-up counter")                                              \
  X(ELPM, "start-up counter")                                              \
  X(ENPM, "start-up counter")                                              \
  /* live values */                                                        \
  X(ILAT, "latitude, mercator metres")                                     \
  X(ILON, "longitude, mercator metres")                                    \
  X(IDEP, "best depth")                                                    \
  /* serial channels and NMEA reception */                                 \
  X(TURT, "mailbox of the serial task")                                    \
  X(TNME, "mailbox of the NMEA task")                                      \
  /* service link */                                                       \
  X(TPCC, "mailbox of the PC-link task")                                   \
  X(SVPC, "PC-connect view switched on")                                   \
  X(GPSE, "kind of receiver on the external GPS port (GPS_TYPE)")          \
  X(GPSG, "kind of receiver on the gateway GPS port (GPS_TYPE)")           \
  X(GPSX, "kind of receiver on the remote external GPS port")              \
  X(GPSR, "kind of receiver on the remote internal GPS port")              \
  X(GPSC, "heading-sensor connection: 5 connected, 0 lost")                \
  X(CGPS, "position source in use (GPS_SOURCE_ID)")                        \
  X(UGPS, "the position-fix indicator changed")                            \
  X(IPFI, "position-fix indicator")                                        \
  X(ISAN, "satellites in use")                                             \
  X(IHDP, "horizontal dilution of precision")                              \
  X(IEPE, "estimated position error")                                      \
  X(IALT, "altitude, metres")                                              \
  X(IDGA, "age of differential data")                                      \
  X(IDGS, "differential station id")                                       \
  X(SLAT, "last latitude, mercator metres")                                \
  X(SLON, "last longitude, mercator metres")                               \
  X(IMGV, "magnetic variation, degrees")                                   \
  X(SDTM, "map datum of the published positions (DATUM_PLANE)")            \
  X(ILTD, "latitude in the map datum, degrees")                            \
  X(ILND, "longitude in the map datum, degrees")                           \
  X(IPOS, "position in the map datum (POSITION*)")                         \
  X(ITME, "GPS time, seconds since 1970")                                  \
  X(IDTM, "GPS date and time, seconds since 1970")                         \
  X(STDB, "stored date base")                                              \
  X(ISOG, "speed over ground")                                             \
  X(IHDG, "heading (course over ground)")                                  \
  X(IHDM, "magnetic heading")                                              \
  X(IHDC, "true heading of the heading sensor, smoothed")                  \
  X(IPMH, "simulated heading in tenths of a degree")                       \
  X(SINE, "the simulator also writes its heading in tenths")               \
  X(IHDT, "true heading")                                                  \
  X(IROT, "rate of turn")                                                  \
  X(SCHO, "heading offset added to the heading sensor's heading")          \
  X(SCCG, "course worked out from positions")                              \
  X(SGPP, "preferred position source (GPS_SOURCE_ID)")                     \
  X(SNOE, "NMEA 0183 output on")                                           \
  X(SNGE, "GPS sentences in the NMEA output")                              \
  X(SNNE, "navigation sentences in the NMEA output")                       \
  X(SNTP, "talker id of the NMEA output: 0 IN, 1 GP")                      \
  X(SLBL, "AIS target labels shown")                                       \
  X(SAIS, "AIS sentences decoded")                                         \
  X(STCL, "AIS course-line time")                                          \
  X(SNHL, "heading line shown")                                            \
  X(SGSC, "GLONASS used by u-blox receivers")                              \
  X(SITP, "in-line test of the serial port")                               \
  X(CHDR, "heading-sensor output rate, 1-10 Hz")                           \
  X(IGSM, "fix mode of the satellite sentences: 1 none, 2 2-D, 3 3-D")     \
  X(ISA1, "satellite of channel 1, GPS and other systems (D_SAT_DATA)")    \
  X(ISA2, "satellite of channel 2, GPS and other systems (D_SAT_DATA)")    \
  X(ISA3, "satellite of channel 3, GPS and other systems (D_SAT_DATA)")    \
  X(ISA4, "satellite of channel 4, GPS and other systems (D_SAT_DATA)")    \
  X(ISA5, "satellite of channel 5, GPS and other systems (D_SAT_DATA)")    \
  X(ISA6, "satellite of channel 6, GPS and other systems (D_SAT_DATA)")    \
  X(ISA7, "satellite of channel 7, GPS and other systems (D_SAT_DATA)")    \
  X(ISA8, "satellite of channel 8, GPS and other systems (D_SAT_DATA)")    \
  X(ISA9, "satellite of channel 9, GPS and other systems (D_SAT_DATA)")    \
  X(ISAA, "satellite of channel 10, GPS and other systems (D_SAT_DATA)")   \
  X(ISAB, "satellite of channel 11, GPS and other systems (D_SAT_DATA)")   \
  X(ISAC, "satellite of channel 12, GPS and other systems (D_SAT_DATA)")   \
  X(ISAD, "satellite of channel 13, GPS and other systems (D_SAT_DATA)")   \
  X(ISAE, "satellite of channel 14, GPS and other systems (D_SAT_DATA)")   \
  X(ISAF, "satellite of channel 15, GPS and other systems (D_SAT_DATA)")   \
  X(ISAG, "satellite of channel 16, GPS and other systems (D_SAT_DATA)")   \
  X(ISAH, "satellite of channel 17, GPS and other systems (D_SAT_DATA)")   \
  X(ISAI, "satellite of channel 18, GPS and other systems (D_SAT_DATA)")   \
  X(ISAJ, "satellite of channel 19, GPS and other systems (D_SAT_DATA)")   \
  X(ISAK, "satellite of channel 20, GPS and other systems (D_SAT_DATA)")   \
  X(ISB1, "satellite of channel 1, GLONASS (D_SAT_DATA)")                  \
  X(ISB2, "satellite of channel 2, GLONASS (D_SAT_DATA)")                  \
  X(ISB3, "satellite of channel 3, GLONASS (D_SAT_DATA)")                  \
  X(ISB4, "satellite of channel 4, GLONASS (D_SAT_DATA)")                  \
  X(ISB5, "satellite of channel 5, GLONASS (D_SAT_DATA)")                  \
  X(ISB6, "satellite of channel 6, GLONASS (D_SAT_DATA)")                  \
  X(ISB7, "satellite of channel 7, GLONASS (D_SAT_DATA)")                  \
  X(ISB8, "satellite of channel 8, GLONASS (D_SAT_DATA)")                  \
  X(ISB9, "satellite of channel 9, GLONASS (D_SAT_DATA)")                  \
  X(ISBA, "satellite of channel 10, GLONASS (D_SAT_DATA)")                 \
  X(ISBB, "satellite of channel 11, GLONASS (D_SAT_DATA)")                 \
  X(ISBC, "satellite of channel 12, GLONASS (D_SAT_DATA)")                 \
  X(ISBD, "satellite of channel 13, GLONASS (D_SAT_DATA)")                 \
  X(ISBE, "satellite of channel 14, GLONASS (D_SAT_DATA)")                 \
  X(ISBF, "satellite of channel 15, GLONASS (D_SAT_DATA)")                 \
  X(ISBG, "satellite of channel 16, GLONASS (D_SAT_DATA)")                 \
  X(ISBH, "satellite of channel 17, GLONASS (D_SAT_DATA)")                 \
  X(ISBI, "satellite of channel 18, GLONASS (D_SAT_DATA)")                 \
  X(ISBJ, "satellite of channel 19, GLONASS (D_SAT_DATA)")                 \
  X(ISBK, "satellite of channel 20, GLONASS (D_SAT_DATA)")                 \
  X(IPTH, "pitch of the heading sensor, degrees")                          \
  X(IROL, "roll of the heading sensor, degrees")                           \
  X(IPCD, "a heading sensor is connected (heading items offered)")         \
  X(JCSV, "heading-sensor report 1, first value")                          \
  X(JCHV, "heading-sensor report 1, second value")                         \
  X(JCCB, "heading-sensor report 1, third value")                          \
  X(JCZX, "heading-sensor calibration, zero tilt x")                       \
  X(JCZY, "heading-sensor calibration, zero tilt y")                       \
  X(JCZZ, "heading-sensor calibration, zero tilt z")                       \
  X(JCHX, "heading-sensor calibration, hard iron x")                       \
  X(JCHY, "heading-sensor calibration, hard iron y")                       \
  X(JCSX, "heading-sensor calibration, scale x")                           \
  X(JCSY, "heading-sensor calibration, scale y")                           \
  X(BPTH, "data-box choice: pitch")                                        \
  X(BROL, "data-box choice: roll")                                         \
  X(BHDI, "data-box choice: heading of the heading sensor")                \
  /* saved tracks on the chart: one bit or four bits per track */          \
  X(SNTV, "saved tracks 0-31 shown (one bit each)")                        \
  X(SNV2, "saved tracks 32-49 shown (one bit each)")                       \
  X(SNS1, "line styles of saved tracks 0-7 (4 bits each)")                 \
  X(SNS2, "line styles of saved tracks 8-15 (4 bits each)")                \
  X(SNS3, "line styles of saved tracks 16-23 (4 bits each)")               \
  X(SNS4, "line styles of saved tracks 24-31 (4 bits each)")               \
  X(SNS5, "line styles of saved tracks 32-39 (4 bits each)")               \
  X(SNS6, "line styles of saved tracks 40-47 (4 bits each)")               \
  X(SNS7, "line styles of saved tracks 48-55 (4 bits each)")               \
  X(SNS8, "line styles of saved tracks 56-63 (4 bits each)")               \
  X(SNC1, "colours of saved tracks 0-7 (4 bits each)")                     \
  X(SNC2, "colours of saved tracks 8-15 (4 bits each)")                    \
  X(SNC3, "colours of saved tracks 16-23 (4 bits each)")                   \
  X(SNC4, "colours of saved tracks 24-31 (4 bits each)")                   \
  X(SNC5, "colours of saved tracks 32-39 (4 bits each)")                   \
  X(SNC6, "colours of saved tracks 40-47 (4 bits each)")                   \
  X(SNC7, "colours of saved tracks 48-55 (4 bits each)")                   \
  X(SNC8, "colours of saved tracks 56-63 (4 bits each)")                   \
  X(SNDS, "line style of a newly saved track")                             \
  X(SNRC, "colour of a newly saved track, 16 random")                      \
  X(SNDV, "a newly saved track is shown")                                  \
  /* task mailboxes (D_MAILBOX) */                                         \
  X(TMMC, "card task's mailbox")                                           \
  /* AIS collision limits */                                               \
  X(SCPA, "AIS closest-approach limit, nautical miles")                    \
  X(STCP, "AIS time-to-closest-approach limit, seconds")                   \
  /* readouts and the navigation state they follow */                      \
  X(CVAS, "current pane of a split view (SPLIT_WINDOW_TYPE)")              \
  X(SDBO, "readout option (DATA_BOXES_OPTION)")                            \
  X(SIS1, "readout slot 1: the choice it shows")                           \
  X(SIS2, "readout slot 2: the choice it shows")                           \
  X(SIS3, "readout slot 3: the choice it shows")                           \
  X(SIS4, "readout slot 4: the choice it shows")                           \
  X(SIS5, "readout slot 5: the choice it shows")                           \
  X(SC50, "navigation readout slot 1: the choice it shows")                \
  X(SC51, "navigation readout slot 2: the choice it shows")                \
  X(SC52, "navigation readout slot 3: the choice it shows")                \
  X(SC53, "navigation readout slot 4: the choice it shows")                \
  X(SC54, "navigation readout slot 5: the choice it shows")                \
  X(SFMT, "digits format of the readouts (DIGITS_FORMAT)")                 \
  X(TINF, "mailbox of the data-box task")                                  \
  X(CCLO, "frequency label shown over the sonar")                          \
  X(ITAW, "seconds left on the count-down timer")                          \
  X(BTAW, "readout choice: the count-down timer")                          \
  X(BBAT, "readout choice: the battery")                                   \
  X(IBAT, "battery voltage")                                               \
  X(BDEP, "readout choice: the depth")                                     \
  X(BTMP, "readout choice: the water temperature")                         \
  X(BPOS, "readout choice: the position")                                  \
  X(BTMO, "readout choice: the time of day")                               \
  X(BSPD, "readout choice: the speed")                                     \
  X(BTLX, "readout choice: the trip log box")                              \
  X(BVLT, "readout choice: the supply voltage")                            \
  X(BHDG, "readout choice: the heading")                                   \
  X(QBRG, "navigation readout choice: the bearing")                        \
  X(QCTD, "navigation readout choice: cross track, distance")              \
  X(QTSP, "navigation readout choice: time to go, speed")                  \
  X(ISTW, "speed through water")                                           \
  X(IVLT, "supply voltage")                                                \
  X(ITMS, "auxiliary temperature")                                         \
  X(IRTP, "remote temperature")                                            \
  X(IRTS, "remote auxiliary temperature")                                  \
  X(ITMT, "transducer temperature")                                        \
  X(IVMG, "velocity made good")                                            \
  X(STLD, "trip log distance")                                             \
  X(SIPF, "position format (NAV_FORMAT_ENUM)")                             \
  X(SNWS, "waypoint sort order of the selection lists")                    \
  X(SITF, "clock format: 4 the 24-hour clock")                             \
  X(SIDF, "date order")                                                    \
  X(SNCM, "continuous navigation mode")                                    \
  X(CCNC, "continuous navigation reached the route's end")                 \
  X(SFEF, "numbered temperature titles")                                   \
  X(SIRO, "readout column over the side-looking views")                    \
  X(INIP, "navigation in progress")                                        \
  X(ICAC, "cursor readout shown")                                          \
  /* the wireless remote */                                                \
  X(TBTR, "wireless remote task's mailbox")                                \
  X(IBTR, "the wireless remote is connected")                              \
  X(IBTD, "the wireless remote's receiver answered")                       \
  X(SIUF, "watched by the remote: non-zero rebuilds its options menu")     \
  X(YMSS, "watched by the remote: 0 rebuilds its options menu")            \
  X(IPEN, "watched by the remote: a notice adds its chart key menus")      \
  X(SK01, "remote key map: MARK held, row of the MARK-held actions")       \
  X(SK12, "remote key map: MINUS/PLUS in the 2-D sonar views")             \
  X(SK22, "remote key map: MINUS/PLUS in the keel-view sonar views")       \
  X(SK32, "remote key map: MINUS/PLUS in the forward-view sonar views")    \
  X(SK42, "remote key map: MINUS/PLUS in the 360 sonar views")             \
  X(SK52, "remote key map: MINUS/PLUS in the chart (other) views")         \
  X(SK62, "remote key map: MINUS/PLUS in the chart views")                 \
  X(SK72, "remote key map: MINUS/PLUS in the radar views")                 \
  X(SK13, "remote key map: MENU pressed in the 2-D sonar views")           \
  X(SK23, "remote key map: MENU pressed in the keel-view sonar views")     \
  X(SK33, "remote key map: MENU pressed in the forward-view sonar views")  \
  X(SK43, "remote key map: MENU pressed in the 360 sonar views")           \
  X(SK53, "remote key map: MENU pressed in the chart (other) views")       \
  X(SK63, "remote key map: MENU pressed in the chart views")               \
  X(SK73, "remote key map: MENU pressed in the radar views")               \
  X(SK14, "remote key map: MENU held in the 2-D sonar views")              \
  X(SK24, "remote key map: MENU held in the keel-view sonar views")        \
  X(SK34, "remote key map: MENU held in the forward-view sonar views")     \
  X(SK44, "remote key map: MENU held in the 360 sonar views")              \
  X(SK54, "remote key map: MENU held in the chart (other) views")          \
  X(SK64, "remote key map: MENU held in the chart views")                  \
  X(SK74, "remote key map: MENU held in the radar views")                  \
  X(SK05, "remote key map: reserved, no key uses it")

// Each row of H_DBIDS_LIST becomes one constant, DBID_<name>, whose value is H_DBIDS_Id of the
// stringized name. The id is built from the same macro argument as the identifier, so the constant
// and its four characters cannot drift apart. The packing maps different four-character names to
// different ids, and a name listed twice is a redefined enumerator and a compile error. The enum
// has no name, but its underlying type is FOURCHARID, so the constants convert to ids with no cast
// and can go anywhere a FOURCHARID is expected.
enum : FOURCHARID {
// The macro exists only for this one expansion and is undefined at once, so the same name can be
// used again elsewhere without a clash. Its second argument, the text that says what the entry
// holds, is dropped here; only the registry rows keep it. The last row leaves a trailing comma
// before the closing brace, and C++ allows that in an enumerator list.
#define H_DBIDS_ENUM(name, what) DBID_##name = H_DBIDS_Id(#name),
  H_DBIDS_LIST(H_DBIDS_ENUM)
#undef H_DBIDS_ENUM
};

// One registry entry. In h_dbids.cpp the rows are built from the same H_DBIDS_LIST as the enum, as
// {DBID_<name>, "<name>", what}, and they stay in list order, which is not sorted. H_DBIDS_bKnown
// does not search this table directly. On its first call it copies every Id into a function-local
// static array, sorts that copy once, and from then on answers each call with a binary search over
// it.
struct H_DBIDS_ROW {
  // This is the same value as the matching DBID_ constant, and it always equals H_DBIDS_Id applied
  // to zName. Both come from one macro argument, so a row can never pair one name with the id of
  // another.
  FOURCHARID Id;      // the entry's id
  // This points to the string literal made by stringizing the list name: four characters and a
  // terminator, with static storage, so the pointer stays valid for the life of the program. The
  // text is the same one whose bytes were packed into Id. A tool that lists ids can print it
  // directly, with no need to unpack Id.
  const char* zName;  // its four characters
  // This points to the second argument of the matching H_DBIDS_LIST row, kept as a string literal.
  // The code here only stores it and never reads it; the enum expansion discards this argument.
  const char* zWhat;  // what it holds
};

// This has one row for each entry of H_DBIDS_LIST, in list order, and is defined in h_dbids.cpp.
// It is declared here with no size, so in other files sizeof cannot give its length; they must use
// H_DBIDS_nRegistry to bound any loop over it. The array is const and H_DBIDS_bKnown sorts a
// separate copy, so the row order seen here is never changed.
extern const H_DBIDS_ROW H_DBIDS_aRegistry[];
// This is the row count of H_DBIDS_aRegistry, defined in h_dbids.cpp as the array's total size
// divided by the size of one row. It is a const object defined in another file, so callers here
// cannot use it as a compile-time constant, for example as an array bound. The .cpp file sizes its
// own sorted id array with a separate sizeof expression for that reason.
extern const std::size_t H_DBIDS_nRegistry;

// TRUE when the registry holds id.
BOOLEAN H_DBIDS_bKnown(FOURCHARID id);
