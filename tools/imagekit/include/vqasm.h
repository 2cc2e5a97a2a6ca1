/* Assembler macros for test images written in the compiled code's style.

   A method's frame:  -4(%ebp)  the saved stack pointer, restored after every call
                      -8(%ebp)  the catch variable
                     -12(%ebp)  the result, returned in %eax
   and locals below (VQ_METHOD's second argument is their size in bytes).

   VQ_METHOD name, locals       prologue
   VQ_CALL target               call, then restore the stack pointer
   VQ_MARKER kind, catch, to    a handler marker in the 0xE9 form jumping to `to`
   VQ_SHORT_MARKER kind, catch, to   the 0xEB form (8-bit jump, 3 filler bytes)
   VQ_METHOD_END cleanup        the end of the body: clear the catch variable, a
                                catch-everything marker, the handler entry, then (on
                                both paths) call cleanup when given, re-raise what was
                                caught, release it and return */
#ifndef VQASM_H
#define VQASM_H

#define VQ_SAVED_ESP -4
#define VQ_CATCH -8
#define VQ_RESULT -12

#define VQ_KIND_HANDLER 0x411
#define VQ_KIND_REGION_START 0x412
#define VQ_KIND_REGION_END 0x413

        .macro VQ_METHOD name, locals=0
        .text
        .globl \name
        .type \name, @function
\name:
        pushl   %ebp
        movl    %esp, %ebp
        subl    $(12 + \locals), %esp
        movl    $0, VQ_CATCH(%ebp)
        movl    $0, VQ_RESULT(%ebp)
        movl    %esp, VQ_SAVED_ESP(%ebp)
        .endm

        .macro VQ_CALL target
        call    \target
        movl    VQ_SAVED_ESP(%ebp), %esp
        .endm

        .macro VQ_MARKER kind, catch, to
        .byte   0xE9
        .long   \to - (. + 4)
        .long   \kind
        .word   0
        .word   \catch
        .endm

        .macro VQ_SHORT_MARKER kind, catch, to
        .byte   0xEB
        .byte   \to - (. + 1)
        .byte   0x90, 0x90, 0x90
        .long   \kind
        .word   0
        .word   \catch
        .endm

        .macro VQ_METHOD_END cleanup
        movl    $0, VQ_CATCH(%ebp)
        VQ_MARKER VQ_KIND_HANDLER, VQ_CATCH, 8801f
        movl    VQ_SAVED_ESP(%ebp), %esp        /* handler entry */
8801:
        .ifnb \cleanup
        VQ_CALL \cleanup
        .endif
        movl    VQ_CATCH(%ebp), %eax
        testl   %eax, %eax
        jz      8802f
        pushl   %eax
        call    RuntimeReraiseException
        movl    VQ_SAVED_ESP(%ebp), %esp
        pushl   VQ_CATCH(%ebp)
        call    RuntimeUnlockObject
8802:
        movl    VQ_RESULT(%ebp), %eax
        leave
        ret
        .endm

#endif
