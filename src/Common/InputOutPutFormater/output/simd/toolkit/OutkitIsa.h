// Everything inline in the output toolkit lives in a namespace named after
// the instruction set the including unit is compiled for, so an SSE4.1
// unit's copies of shared helpers never stand in for the baseline ones at
// link time. Units may name it themselves; otherwise the compiler's own
// target decides, so a unit that forgets cannot share the baseline name.
#ifndef VOG_FORMATTER_OUTKITISA_H
#define VOG_FORMATTER_OUTKITISA_H

#ifndef VOG_OUTKIT_ISA
#ifdef __SSE4_1__
#define VOG_OUTKIT_ISA sse41
#else
#define VOG_OUTKIT_ISA sse2
#endif
#endif

#endif
