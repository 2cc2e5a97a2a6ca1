/* Methods in the compiled code's frame style, for the exception tests. Each
   answers a result code; Guard (../support/guard.S) calls a method and catches
   what escapes it. */
#include "vqasm.h"

/* Raiser(exception): raises it; its end marker cleans up and re-raises. */
        VQ_METHOD Raiser
        pushl   8(%ebp)
        VQ_CALL RuntimeRaiseException
        movl    $1, VQ_RESULT(%ebp)
        VQ_METHOD_END

/* A handler's answer: base + 1 when the catch variable holds the argument,
   + 10 x the argument's reference count; then the caught reference is released. */
        .macro ANSWER base
        movl    -16(%ebp), %eax
        xorl    %ecx, %ecx
        cmpl    8(%ebp), %eax
        sete    %cl
        movl    8(%ebp), %edx
        movl    12(%edx), %edx
        imull   $10, %edx
        leal    \base(%ecx,%edx), %ecx
        movl    %ecx, VQ_RESULT(%ebp)
        pushl   -16(%ebp)
        VQ_CALL RuntimeUnlockObject
        .endm

        VQ_METHOD CatchLong, 4
        movl    $0, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        movl    $1, VQ_RESULT(%ebp)
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        ANSWER  100
1:
        VQ_METHOD_END

        VQ_METHOD CatchShort, 4
        movl    $0, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        movl    $1, VQ_RESULT(%ebp)
        VQ_SHORT_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        ANSWER  200
1:
        VQ_METHOD_END

/* A handler inside a region bracketed by 0x412 and 0x413 is skipped; the one
   after the region catches (300). A stray 0x413 first must not let the nesting
   go below zero, which would make the inner handler catch (700). */
        .macro REGION_TEST stray
        movl    $0, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        movl    $1, VQ_RESULT(%ebp)
        .if \stray
        VQ_MARKER VQ_KIND_REGION_END, 0, 1f
1:
        .endif
        VQ_MARKER VQ_KIND_REGION_START, 0, 3f
        VQ_MARKER VQ_KIND_HANDLER, -16, 3f
        movl    VQ_SAVED_ESP(%ebp), %esp
        ANSWER  700
        VQ_MARKER 0, 0, 4f
        VQ_MARKER VQ_KIND_REGION_END, 0, 3f
3:
        VQ_MARKER VQ_KIND_HANDLER, -16, 4f
        movl    VQ_SAVED_ESP(%ebp), %esp
        ANSWER  300
4:
        .endm

        VQ_METHOD NestedRegion, 4
        REGION_TEST 0
        VQ_METHOD_END

        VQ_METHOD StrayRegionEnd, 4
        REGION_TEST 1
        VQ_METHOD_END

/* Catch offset 0: control reaches the handler, nothing is stored (the sentinel
   stays) and no reference is added: 400 + 1 + 10 x 1. */
        VQ_METHOD NoCatchVariable, 4
        movl    $0x5A5A5A5A, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        movl    $1, VQ_RESULT(%ebp)
        VQ_MARKER VQ_KIND_HANDLER, 0, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        xorl    %ecx, %ecx
        cmpl    $0x5A5A5A5A, -16(%ebp)
        sete    %cl
        movl    8(%ebp), %edx
        movl    12(%edx), %edx
        imull   $10, %edx
        leal    400(%ecx,%edx), %ecx
        movl    %ecx, VQ_RESULT(%ebp)
1:
        VQ_METHOD_END

/* An ordinary jump whose displacement holds the bytes of an epilogue: the scan
   steps over its operand and reaches the marker (500). */
        VQ_METHOD JumpOperand, 4
        movl    $0, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        movl    $1, VQ_RESULT(%ebp)
        .byte   0xE9
        .long   5
        .byte   0xE9, 0xC9, 0xC3, 0x5D, 0xC3
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        ANSWER  500
1:
        VQ_METHOD_END

/* The bytes C9 C3 inside an instruction end the scan of this method: its marker
   is not seen and the exception goes to the caller (Guard: 9000). */
        VQ_METHOD EpilogueInImmediate, 4
        movl    $0, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        movl    $0xC3C9, %eax
        movl    $1, VQ_RESULT(%ebp)
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        ANSWER  600
1:
        VQ_METHOD_END

/* Three methods with cleanup markers: each cleans up and passes it on. */
        VQ_METHOD Chain3
        pushl   8(%ebp)
        VQ_CALL Raiser
        VQ_METHOD_END CleanupChain3
        VQ_METHOD Chain2
        pushl   8(%ebp)
        VQ_CALL Chain3
        VQ_METHOD_END CleanupChain2
        VQ_METHOD Chain1
        pushl   8(%ebp)
        VQ_CALL Chain2
        VQ_METHOD_END CleanupChain1

/* A Try whose handler handles only exceptions of gHandledClass (800) and passes
   any other on. */
        VQ_METHOD TryIsA, 4
        movl    $0, -16(%ebp)
        pushl   8(%ebp)
        VQ_CALL Raiser
        VQ_MARKER VQ_KIND_HANDLER, -16, 2f
        movl    VQ_SAVED_ESP(%ebp), %esp
        pushl   gHandledClass
        pushl   -16(%ebp)
        VQ_CALL RuntimeObjectIsa
        testb   %al, %al
        jz      1f
        movl    $800, VQ_RESULT(%ebp)
        pushl   -16(%ebp)
        VQ_CALL RuntimeUnlockObject
        jmp     2f
1:
        pushl   -16(%ebp)
        VQ_CALL RuntimeReraiseException
        pushl   -16(%ebp)
        VQ_CALL RuntimeUnlockObject
2:
        VQ_METHOD_END

/* CallService(service): calls a runtime service that raises on this method's
   behalf; the end marker passes the exception on. */
        VQ_METHOD CallService
        movl    8(%ebp), %eax
        VQ_CALL *%eax
        movl    $1, VQ_RESULT(%ebp)
        VQ_METHOD_END

/* Recurse(depth): checks the stack on entry, as compiled methods do. */
        VQ_METHOD Recurse
        VQ_CALL RuntimeStackCheck
        movl    8(%ebp), %eax
        incl    %eax
        pushl   %eax
        VQ_CALL Recurse
        VQ_METHOD_END

        .section .note.GNU-stack,"",@progbits
