// The row parse is inline code that both baseline units and the level-4
// unit compile. Its names live in a namespace named after the including
// unit's instruction set, so that a level-4 copy never stands in for the
// baseline one at link time.
#ifndef VOG_DECODER_ROWISA_H
#define VOG_DECODER_ROWISA_H

#ifdef __SSE4_1__
#define VOG_ROW_ISA sse41
#else
#define VOG_ROW_ISA base
#endif

#endif
