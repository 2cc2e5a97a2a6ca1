/* Guard(method, argument), shared by the test images: answers the method's
   result, or 9000 when an exception escapes it; the caught exception is handed
   to the image's KeepCaught, which takes over its reference. */
#include "vqasm.h"

        VQ_METHOD Guard, 4
        movl    $0, -16(%ebp)
        pushl   12(%ebp)
        movl    8(%ebp), %eax
        VQ_CALL *%eax
        movl    %eax, VQ_RESULT(%ebp)
        VQ_MARKER VQ_KIND_HANDLER, -16, 1f
        movl    VQ_SAVED_ESP(%ebp), %esp
        movl    $9000, VQ_RESULT(%ebp)
        pushl   -16(%ebp)
        VQ_CALL KeepCaught
1:
        VQ_METHOD_END

        .section .note.GNU-stack,"",@progbits
