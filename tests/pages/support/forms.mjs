// Form posts that a stand-in caught.

// The fields of a multipart/form-data request as a FormData (files as File values).
export async function formFields(request) {
  const body = request.postDataBuffer();
  const type = request.headers()['content-type'];
  return new Response(body, { headers: { 'content-type': type } }).formData();
}
