/* Methods of the array image written in assembler. */
#include "vqasm.h"

/* GetDouble0(array): element 0 of a Double array through its get slot, kept in
   gDouble; answers 1. In assembler because C keeping a double realigns its frame. */
        .text
        .globl  GetDouble0
GetDouble0:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   $0
        pushl   8(%ebp)
        movl    8(%ebp), %eax
        movl    4(%eax), %eax
        call    *(%eax)
        fstpl   gDouble
        movl    $1, %eax
        leave
        ret

        .section .note.GNU-stack, "", @progbits
