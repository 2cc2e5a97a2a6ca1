/* Methods in the compiled code's style for the exception benchmarks. */
#include "vqasm.h"

        .globl  BenchMethodsStart
BenchMethodsStart:

/* Raise(exception): raises it; no handler of its own. */
        .text
        .globl  BenchRaise
        .type   BenchRaise, @function
BenchRaise:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   8(%ebp)
        call    RuntimeRaiseException
        leave
        ret

/* Descend(depth, exception): depth plain frames, then Raise (or nothing for nil). */
        .globl  BenchDescend
        .type   BenchDescend, @function
BenchDescend:
        pushl   %ebp
        movl    %esp, %ebp
        movl    8(%ebp), %eax
        testl   %eax, %eax
        jz      1f
        decl    %eax
        pushl   12(%ebp)
        pushl   %eax
        call    BenchDescend
        leave
        ret
1:
        movl    12(%ebp), %eax
        testl   %eax, %eax
        jz      2f
        pushl   %eax
        call    BenchRaise
2:
        leave
        ret

/* Catch(depth, exception): a Try around Descend; answers 1 when it caught. */
        VQ_METHOD BenchCatch, 4
        movl    $0, -16(%ebp)
        pushl   12(%ebp)
        pushl   8(%ebp)
        VQ_CALL BenchDescend
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        movl    $1, VQ_RESULT(%ebp)
        pushl   -16(%ebp)
        VQ_CALL RuntimeUnlockObject
1:
        VQ_METHOD_END

        .globl  BenchMethodsEnd
BenchMethodsEnd:
        .section .note.GNU-stack,"",@progbits
