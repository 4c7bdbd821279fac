// Accessory-bus requests and code download. Accessories expose numbered
// 16-bit registers, big-endian on the bus; a request travels as a
// MSG_SEND_2_ACCESSORY to the accessory communication task (mailbox entry
// "TACC"), which performs the exchange and mails the message back with the
// answer in the same buffer. A code image is downloaded as a switch to
// program mode, block 0 (sequence 0, the first word, 60 image bytes), 64-byte
// data blocks and a last block whose sequence has bit 15 set; every refused
// or failed request is sent at most twice more.
#pragma once

#include "kernel/l_types.h"
#include "kernel/message.h"

// Outcome of an exchange; only ERROR_NO_ERROR is a success.
enum ACC_COMM_ERROR {
  ERROR_TIMEOUT = 1,
  ERROR_LRC = 2,
  ERROR_BAD_CHR = 3,
  ERROR_NO_TERMINATOR = 4,
  ERROR_OVERRUN_ON_INPUT = 5,
  ERROR_OVERRUN_ON_CONVERT = 6,
  ERROR_INTERNAL_ERROR = 7,
  ERROR_BAD_ID = 8,
  ERROR_NO_ERROR = 9,
  ERROR_NOT_SENT = 10
};

// State of a download.
enum I_STATUS {
  SENDING_SWITCH_TO_PROGRAM_MODE = 1,
  SENDING_RECORD_0 = 2,
  SENDING_DATA = 3,
  SENDING_LAST_RECORD = 4
};

// Result of a download step.
enum E_STATUS { DOWNLOAD_RUNNING = 1, DOWNLOAD_FAIL = 2, DOWNLOAD_SUCCESS = 3 };

// Byte order of the accessory's code words.
enum DESTINATION_ENDIAN_MODE { DESTINATION_BIG_ENDIAN = 1, DESTINATION_LITTLE_ENDIAN = 2 };

// Bus commands and request layouts.
constexpr U8 U_ACCESSORY_READ_HOLDING_REGISTERS = 3;
constexpr U8 U_ACCESSORY_PRESET_MULTIPLE_REGISTERS = 16;
constexpr int U_ACCESSORY_MAX_WRITE_REGISTERS = 127;  // the byte count is one byte
constexpr U32 U_ACCESSORY_MIN_IMAGE = 60;             // block 0 always carries 60 bytes
constexpr U32 U_ACCESSORY_MAX_IMAGE = 2097148;        // the last sequence number is 0x7FFF

// A request to the accessory communication task, mailed back after the
// exchange.
struct MSG_SEND_2_ACCESSORY {
  GENERIC_MESSAGE header;  // CMD_ID_SEND_2_ACCESSORY
  U8* pu8Transmit;         // the request bytes
  U32 u32TxCount;          // request bytes to send
  U8* pu8Receive;          // where the answer goes (here always the request buffer)
  U32 u32RxCount;          // room for the answer
  ACC_COMM_ERROR error;    // outcome, set by the communication task
  MBOX replyMailbox;       // where the message is mailed back
  U32 private1;            // tags returned unchanged, to recognise answers
  U32 private2;
};

// Register packing; the index counts registers from the request's first.
// Insert writes bytes 7 + 2i on of a request, extract reads bytes 3 + 2i on
// of a read answer; both most significant byte first.
void U_ACCESSORY_vInsertRegister(U8* pu8Buffer, int nRegisterIndex, U16 u16Value);
void U_ACCESSORY_vInsertRegister32(U8* pu8Buffer, int nRegisterIndex, U32 u32Value);
void U_ACCESSORY_vInsertRegisterFloat(U8* pu8Buffer, int nRegisterIndex, volatile float* pfValue);
U16 U_ACCESSORY_vExtractRegister(U8* pu8Buffer, int nRegisterIndex);
U32 U_ACCESSORY_vExtractRegister32(U8* pu8Buffer, int nRegisterIndex);
float U_ACCESSORY_vExtractRegisterFloat(U8* pu8Buffer, int nRegisterIndex);
// Copies nCount image words into the registers from nStart on: in their
// order for DESTINATION_BIG_ENDIAN, each byte pair swapped otherwise.
void U_ACCESSORY_vStuffBuffer(U8* pu8Dest, const U8* pu8Source, int nStart, int nCount,
                              DESTINATION_ENDIAN_MODE eEndian);

// A preset-multiple-registers request buffer of 7 + 2n bytes from the heap,
// with the address (low byte of mboxDestination), command, count and byte
// count filled; NULL for n outside 0-127.
U8* U_ACCESSORY_pu8GetTxMessageBuffer(int nWriteRegisterCount, MBOX mboxDestination);
// Mails the preset request in pu8Buffer (it travels with the message, which
// the receiver disposes of); nothing for no buffer (a refused request).
void U_ACCESSORY_vSendTransmitMessage(U8* pu8Buffer, U32 u32Response1, U32 u32Response2, MBOX mboxDestination,
                                      MBOX mboxReply);
// Builds and mails a read request for n registers (n from 0 to 127;
// nothing is sent for any other n).
void U_ACCESSORY_vSendReceiveMessage(U32 u32Response1, U32 u32Response2, MBOX mboxDestination, MBOX mboxReply,
                                     U16 u16StartRegister, int nReadRegisterCount, U8 u8Destination);
// Sets the reply mailbox, ERROR_NO_ERROR and the command, and sends the
// message at NORMAL_PRIORITY without an acknowledge semaphore.
void U_ACCESSORY_vSend2Accessory(MSG_SEND_2_ACCESSORY* pMsg, MBOX mboxDestination, MBOX mboxReply);
// The communication task's mailbox from "TACC", waiting in steps of 8 ms,
// without limit, while the entry does not exist.
MBOX U_ACCESSORY_mboxFetchAccessoryTaskMailbox();
// 0 for no bytes, else the byte sum negated modulo 2^32; its low byte is the
// bus's LRC.
U32 U_ACCESSORY_u32CalculateLRC(U8* pu8Data, U32 u32Length);
// TRUE when the exchange succeeded and the accessory did not refuse (bit 7
// of the answer's command byte clear).
BOOLEAN U_ACCESSORY_bTransmitGood(MSG_SEND_2_ACCESSORY* pMsg);

// Starts a download of an image of u32CodeSize bytes (even, 60 to 2,097,148;
// the image stays the caller's until the download ends) and sends the
// switch to program mode. The handle, or NULL, with nothing sent, for an
// image of another size. Waits for "TACC" as the fetch above does.
void* U_ACCESSORY_pvStartCodeDownload(U8 u8AccessoryAddress, U8* pu8Program, U32 u32CodeSize, MBOX mboxHost,
                                      U32 u32FirstWord, U32 u32ResponseCode1,
                                      DESTINATION_ENDIAN_MODE eEndian);
// Handles one answer (a CMD_ID_SEND_2_ACCESSORY message whose private1 is
// the download's response code) and frees it; after DOWNLOAD_FAIL or
// DOWNLOAD_SUCCESS the handle is freed too. May pause 250 ms before a
// resend and 2 s after the switch to program mode.
E_STATUS U_ACCESSORY_eProcessProgramming(void* psControlIn, MSG_SEND_2_ACCESSORY* pMsg);

// The pauses of this module (8 ms, 250 ms, 2 s) go through one hook; NULL
// restores the kernel's sleep. Tests record and skip them.
void U_ACCESSORY_vSetSleepHook(void (*pfSleep)(U32 u32Milliseconds));
