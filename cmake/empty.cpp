// Keeps a target linkable while none of its own sources exist yet.
