// Messages of the menus and of the keyboard dialogue.
#ifndef QUORVEL_COMMON_SCREEN_MESSAGE_H
#define QUORVEL_COMMON_SCREEN_MESSAGE_H

// A message on the screen: standard error, as inside a QuorvelMessageScope
// (standard output flushed first, so that a shared file keeps the order).
// The refusals of the menus and the dialogue are messages; their questions
// and prompts stay on standard output.
int Fmessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
